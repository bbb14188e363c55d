import { useEffect, useState } from "react";
import type { CommandClient } from "../commands/client";
import type { HandRecord } from "../commands/types";
import { CardChip } from "../cards/CardFace";
import { card_key } from "../format/text";
import type { LabSpec } from "../lab/labSpec";
import { Overlay } from "../table/parts";
import { HandReplayer } from "./HandReplayer";
import { figure_text } from "../format/tones";
import { hand_net, hands_count_text, hero_position, kNoHandsText, mistakes_badge, sorted_hands } from "./replay";

interface Props {
  client: CommandClient;
  onClose: () => void;
  sendToLab: (spec: LabSpec) => Promise<string | null>;
}

/** The session's finished hands, newest first; a row opens the replayer. */
export function HandHistoryDrawer({ client, onClose, sendToLab }: Props) {
  const [hands, setHands] = useState<HandRecord[]>([]);
  const [open, setOpen] = useState<HandRecord | null>(null);
  const [step, setStep] = useState(0);

  useEffect(() => {
    let live = true;
    client.handHistory().then(
      (list) => live && setHands(sorted_hands(list)),
      () => live && setHands([]),
    );
    return () => {
      live = false;
    };
  }, [client]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        if (open) setOpen(null);
        else onClose();
      } else if (e.target instanceof HTMLInputElement) {
        // The focused step slider moves itself; stepping here too would move two steps.
      } else if (open && e.key === "ArrowRight") {
        setStep((k) => Math.min(k + 1, open.actions.length));
      } else if (open && e.key === "ArrowLeft") {
        setStep((k) => Math.max(k - 1, 0));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, onClose]);

  return (
    <Overlay onClose={onClose} width="max-w-[28rem]" label="Hand History" escape={false}>
      <div className="flex items-start border-b border-line px-5 py-4">
        <div className="mr-auto">
          <h2 className="text-lg font-semibold">Hand History</h2>
          <p className="text-xs text-muted">{hands_count_text(hands.length)}</p>
        </div>
        <button type="button" onClick={onClose} className="rounded-lg border border-line px-3 py-1.5 text-sm">
          Close
        </button>
      </div>
      {hands.length === 0 ? (
        <p className="px-5 py-8 text-sm text-muted">{kNoHandsText}</p>
      ) : (
        <ul className="divide-y divide-line">
          {hands.map((h) => (
            <HandRow
              key={h.hand_number}
              hand={h}
              onOpen={() => {
                setOpen(h);
                setStep(0);
              }}
            />
          ))}
        </ul>
      )}
      {open && (
        <HandReplayer record={open} step={step} setStep={setStep} onBack={() => setOpen(null)} sendToLab={sendToLab} />
      )}
    </Overlay>
  );
}

function HandRow({ hand, onOpen }: { hand: HandRecord; onOpen: () => void }) {
  const hole = hand.holes[hand.hero_seat];
  const badge = mistakes_badge(hand);
  const net = hand_net(hand);
  return (
    <li>
      <button
        type="button"
        data-testid="hand-row"
        onClick={onOpen}
        className="flex w-full items-center gap-2 px-5 py-2.5 text-left text-sm hover:bg-line/30"
      >
        <span className="w-10 font-semibold tabular-nums">{`#${hand.hand_number}`}</span>
        <span className="w-14 text-xs text-muted">{hero_position(hand)}</span>
        <span className="flex gap-0.5">{hole ? hole.map((c) => <CardChip key={card_key(c)} card={c} />) : "—"}</span>
        <span className="flex flex-1 gap-0.5">
          {hand.board.length > 0 ? hand.board.map((c) => <CardChip key={card_key(c)} card={c} />) : "—"}
        </span>
        {badge && (
          <span className="shrink-0 rounded bg-bad/20 px-1.5 py-0.5 text-xs whitespace-nowrap text-bad">{badge}</span>
        )}
        <span title={net.title} className={`w-14 text-right font-semibold tabular-nums ${figure_text(net.tone)}`}>
          {net.text}
        </span>
      </button>
    </li>
  );
}
