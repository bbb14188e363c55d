import { useState } from "react";
import { Heading } from "../dashboard/SessionDashboard";
import { figure_text } from "../format/tones";
import { field_number, kVarianceNote, start_winrate, variance_figures } from "./lifetime";

/** Where a win rate may finish after N hands; the start win rate is taken once. */
export function VarianceSimulator({ defaultWinrate }: { defaultWinrate?: number }) {
  const [winrate, setWinrate] = useState(() => String(start_winrate(defaultWinrate)));
  const [stdDev, setStdDev] = useState("90");
  const [hands, setHands] = useState("50000");
  const f = variance_figures(field_number(winrate), field_number(stdDev), field_number(hands));
  const field = (label: string, value: string, set: (v: string) => void, extra: { min?: number; step?: number }) => (
    <label className="flex-1 text-xs text-muted">
      {label}
      <input
        type="number"
        value={value}
        onChange={(e) => set(e.target.value)}
        {...extra}
        className="mt-0.5 w-full rounded-lg border border-line bg-canvas px-2 py-1 text-sm text-ink"
      />
    </label>
  );
  return (
    <section data-testid="variance-sim" className="mt-2">
      <Heading>Variance simulator</Heading>
      <div className="flex gap-2">
        {field("Win rate (bb/100)", winrate, setWinrate, {})}
        {field("Std dev (bb/100)", stdDev, setStdDev, { min: 1 })}
        {field("Hands", hands, setHands, { min: 1, step: 1000 })}
      </div>
      <p data-testid="variance-mean" className="mt-2 text-sm">
        <span className={figure_text(f.meanTone)}>{f.mean}</span> <span className="text-muted">{f.spread}</span>
      </p>
      <ul className="mt-1 space-y-0.5 text-xs">
        {f.rows.map(([label, value]) => (
          <li key={label} data-testid="variance-row" className="flex gap-2">
            <span>{label}</span>
            <span className="ml-auto text-caution">{value}</span>
          </li>
        ))}
      </ul>
      <p className="mt-2 text-[11px] text-muted">{kVarianceNote}</p>
    </section>
  );
}
