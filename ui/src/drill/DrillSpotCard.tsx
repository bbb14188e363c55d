import { AnimatePresence, motion } from "motion/react";
import type { DrillQuestion, DrillResult } from "../commands/types";
import { CardFace } from "../cards/CardFace";
import { GtoMixCard } from "../coach/cards";
import { key_hint, kToneClasses, kVerdicts, spot_pills } from "./texts";

const kHover: Record<string, string> = {
  raise: "hover:bg-raise/20",
  call: "hover:bg-sky-500/20",
  check: "hover:bg-sky-500/20",
  fold: "hover:bg-bad/20",
};

interface Props {
  spot: DrillQuestion;
  result: DrillResult | null;
  busy: boolean;
  onAnswer: (category: string) => void;
}

export function DrillSpotCard({ spot, result, busy, onAnswer }: Props) {
  const { pills, icm } = spot_pills(spot);
  const verdict = result ? kVerdicts[result.verdict] : null;
  const tone = verdict ? kToneClasses[verdict.tone] : null;
  return (
    <div data-testid="drill-spot" className="flex w-full max-w-xl flex-col gap-4">
      <div className="flex flex-wrap justify-center gap-2 text-xs">
        {pills.map((p, i) => (
          <span
            key={i}
            data-pill
            className={`rounded-full border border-line px-2.5 py-0.5 ${i === 3 ? "text-primary" : ""}`}
          >
            {p}
          </span>
        ))}
        {icm && (
          <span
            data-pill
            title={icm.title}
            className="rounded-full border border-caution/50 px-2.5 py-0.5 text-caution"
          >
            {icm.text}
          </span>
        )}
      </div>
      <motion.div
        key={result ? "graded" : "open"}
        data-testid="drill-hand"
        animate={result ? { scale: [1, 1.03, 1] } : { scale: 1 }}
        transition={{ duration: 0.3 }}
        className={`flex items-center justify-center gap-4 rounded-2xl p-5 ring-2 ${tone ? `${tone.ring} ${tone.bg}` : "ring-line"}`}
      >
        <div className="flex gap-2">
          <CardFace card={spot.cards[0]} size="lg" />
          <CardFace card={spot.cards[1]} size="lg" />
        </div>
        <div className="flex flex-col">
          <span className="text-3xl font-bold">{spot.hand}</span>
          {verdict && tone && (
            <span data-testid="drill-verdict" className={`text-sm font-semibold ${tone.text}`}>
              {verdict.label}
            </span>
          )}
        </div>
      </motion.div>
      <p className="text-center text-sm">{spot.scenario}</p>
      <div className="flex gap-2">
        {spot.actions.map((a) => {
          const disabled = busy || result !== null;
          const chosen = result !== null && result.chosen === a.category;
          const look = chosen
            ? result.correct
              ? "bg-emerald/25 ring-1 ring-emerald text-emerald"
              : "bg-bad/25 ring-1 ring-bad text-bad"
            : disabled
              ? "opacity-50"
              : (kHover[a.category] ?? "");
          return (
            <button
              key={a.category}
              type="button"
              disabled={disabled}
              onClick={() => onAnswer(a.category)}
              className={`flex min-w-28 flex-1 flex-col items-center rounded-xl border border-line bg-panel px-3 py-2 ${look}`}
            >
              <span className="font-semibold">{a.label}</span>
              <span className="text-[11px] text-muted">{key_hint(a.key)}</span>
            </button>
          );
        })}
      </div>
      <AnimatePresence>
        {result && tone && (
          <motion.div
            key="banner"
            initial={{ opacity: 0, y: 8 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: 8 }}
            transition={{ duration: 0.18 }}
            className="flex flex-col gap-3"
          >
            <div
              data-testid="drill-banner"
              className={`rounded-xl px-4 py-2 text-sm ring-1 ${tone.text} ${tone.ring} ${tone.bg}`}
            >
              {result.message}
            </div>
            <GtoMixCard advice={result.advice} />
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}
