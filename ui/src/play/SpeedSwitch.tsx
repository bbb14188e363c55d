import { kSpeeds, type Speed } from "./pacing";

/** The three pacing speeds in a row; the chosen one filled with the primary colour. */
export function SpeedSwitch({ speed, onChange }: { speed: Speed; onChange: (speed: Speed) => void }) {
  return (
    <div role="group" aria-label="Bot speed" className="flex overflow-hidden rounded-lg border border-line">
      {kSpeeds.map((s) => (
        <button
          key={s}
          type="button"
          aria-pressed={s === speed}
          onClick={() => onChange(s)}
          className={`px-2.5 py-1.5 text-xs font-semibold ${s === speed ? "bg-primary text-ink-dark" : "text-muted hover:bg-line/40"}`}
        >
          {s}
        </button>
      ))}
    </div>
  );
}
