import type { PreflopAdvice } from "../commands/types";

/** The spot's full GTO mix: each action with its frequency, the primary one marked. */
export function MixSlot({ advice }: { advice: PreflopAdvice }) {
  return (
    <div data-testid="drill-mix" className="rounded-xl border border-line bg-panel p-3 text-sm">
      <ul className="flex flex-col gap-1">
        {advice.actions.map((a) => (
          <li key={a.label} className={`flex justify-between ${a.primary ? "font-semibold text-primary" : ""}`}>
            <span>{a.label}</span>
            <span>{a.freq === null ? "" : `${Math.round(a.freq * 100)}%`}</span>
          </li>
        ))}
      </ul>
      {advice.note && <p className="mt-2 text-xs text-muted">{advice.note}</p>}
    </div>
  );
}
