import { useMemo, useRef, useState } from "react";
import type { HandRecord } from "../commands/types";
import type { LabSpec } from "../lab/labSpec";
import {
  ev_loss_text,
  hand_label,
  hand_result_text,
  hero_decision_at_step,
  hero_position,
  kBlindsPostedText,
  kRevealTooltip,
  kSendHint,
  kVerdictBadge,
  lab_spec_from_hand,
  last_action_parts,
  shown_snapshot,
} from "./replay";
import { useModal } from "../ui/modal";
import { ReplayTable } from "./ReplayTable";

interface Props {
  record: HandRecord;
  step: number;
  setStep: (k: number) => void;
  onBack: () => void;
  sendToLab: (spec: LabSpec) => Promise<string | null>;
}

const kVerdictTone = {
  emerald: "bg-emerald/20 text-emerald",
  sky: "bg-sky-400/20 text-sky-300",
  rose: "bg-bad/20 text-bad",
};

/** Steps through one finished hand; can reveal every hole and send the spot to the lab. */
export function HandReplayer({ record, step, setStep, onBack, sendToLab }: Props) {
  const dialog = useRef<HTMLDivElement>(null);
  useModal(dialog);
  const [reveal, setReveal] = useState(false);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const last = record.actions.length;
  const snap = shown_snapshot(record, step);
  const applied = step > 0 ? record.actions[step - 1]! : null;
  const decision = hero_decision_at_step(record, step);
  const result = useMemo(() => hand_result_text(record), [record]);

  const send = async () => {
    setError(null);
    setSending(true);
    const failure = await sendToLab(lab_spec_from_hand(record));
    setSending(false);
    setError(failure);
  };

  return (
    <div
      // Anchored at the top, not centred: what a step adds below the controls (a coach box, the
      // result) must not move the controls themselves.
      className="fixed inset-0 z-[60] flex items-start justify-center bg-black/40 pt-[2.5vh]"
      onClick={(e) => {
        e.stopPropagation();
        onBack();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label="Hand replayer"
        tabIndex={-1}
        className="outline-none flex max-h-[95vh] w-full max-w-[48rem] flex-col gap-3 overflow-y-auto rounded-2xl border border-line bg-panel p-5 shadow-2xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-start gap-2">
          <div className="mr-auto">
            <h3 data-testid="replay-title" className="text-base font-semibold">
              {`Hand #${record.hand_number} · ${hero_position(record)} `}
              <span className="text-muted">{hand_label(record.holes[record.hero_seat])}</span>
            </h3>
            <p data-testid="replay-step" className="text-xs text-muted">{`${snap.stage} · step ${step}/${last}`}</p>
          </div>
          <button
            type="button"
            title={kRevealTooltip}
            onClick={() => setReveal(!reveal)}
            className="rounded-lg border border-line px-3 py-1.5 text-xs"
          >
            {reveal ? "Hide mucked" : "Reveal all"}
          </button>
          <button type="button" onClick={onBack} className="rounded-lg border border-line px-3 py-1.5 text-xs">
            Back
          </button>
        </div>
        <ReplayTable record={record} snapshot={snap} reveal={reveal} />
        <div className="flex items-center gap-3">
          <input
            type="range"
            aria-label="Replay step"
            min={0}
            max={last}
            step={1}
            value={step}
            onChange={(e) => setStep(Number(e.target.value))}
            className="flex-1 accent-[var(--color-primary)]"
          />
          <button
            type="button"
            disabled={step <= 0}
            onClick={() => setStep(step - 1)}
            className="rounded-lg border border-line px-3 py-1 text-xs disabled:opacity-40"
          >
            ← Back
          </button>
          <span
            data-testid="replay-count"
            className="w-[5ch] text-center text-xs tabular-nums"
          >{`${step}/${last}`}</span>
          <button
            type="button"
            disabled={step >= last}
            onClick={() => setStep(step + 1)}
            className="rounded-lg border border-line px-3 py-1 text-xs disabled:opacity-40"
          >
            Next →
          </button>
          {/* On the controls' line: a line of its own would take the table's height. */}
          <p className="text-xs whitespace-nowrap text-muted">Use ← / → to step through the hand.</p>
        </div>
        <div data-testid="replay-action" className="text-sm">
          {applied ? <LastAction record={record} index={step - 1} /> : kBlindsPostedText}
        </div>
        {step >= last && result !== null && (
          <p data-testid="replay-result" className="text-sm font-semibold text-emerald">
            {result}
          </p>
        )}
        {decision && (
          <div data-testid="replay-coach" className="rounded-lg border border-line bg-canvas/60 p-3 text-sm">
            <div className="flex items-center gap-2">
              <span className="mr-auto font-semibold">{`Coach · ${decision.street} · ${decision.situation}`}</span>
              <span className={`rounded px-1.5 py-0.5 text-xs ${kVerdictTone[kVerdictBadge[decision.verdict]!.tone]}`}>
                {kVerdictBadge[decision.verdict]!.text}
              </span>
            </div>
            <div className="mt-1 flex gap-2">
              <span className="mr-auto">{`You: ${decision.action} — ${decision.note}`}</span>
              {ev_loss_text(decision) && <span className="text-bad">{ev_loss_text(decision)}</span>}
            </div>
          </div>
        )}
        <div className="flex items-center gap-3 border-t border-line pt-3">
          <p data-testid="replay-footer" className={`mr-auto text-xs ${error ? "text-bad" : "text-muted"}`}>
            {error ?? kSendHint}
          </p>
          <button
            type="button"
            disabled={sending}
            onClick={() => void send()}
            className="rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-ink-dark disabled:opacity-60"
          >
            {sending ? "Opening…" : "Send to Lab →"}
          </button>
        </div>
      </div>
    </div>
  );
}

function LastAction({ record, index }: { record: HandRecord; index: number }) {
  const p = last_action_parts(record, record.actions[index]!);
  return (
    <>
      {`${p.who} · ${p.position} ${p.action} `}
      <span className="text-muted">{p.returned ? `${p.pot} ${p.returned}` : p.pot}</span>
    </>
  );
}
