import { bar_pct } from "../format/numbers";
import { isLineConditioned, type PostflopAnswer } from "../play/solver";
import { kLineBadgeHover, kUnplayedHover, solver_card, type SolverMixCard } from "./texts";

const LineBadge = () => (
  <span title={kLineBadgeHover} className="rounded bg-primary/15 px-1 text-[11px] text-primary">
    Line-conditioned
  </span>
);

export function SolverPanel({ postflop, bb }: { postflop: PostflopAnswer; bb: number }) {
  const card = solver_card(postflop, bb);
  const line = isLineConditioned(postflop);
  const mix = card.kind !== "NotSolved";
  return (
    <section
      data-testid="solver-panel"
      data-solve-quality={card.kind}
      className={`rounded-xl border p-3 text-xs ${mix ? "border-primary/50 bg-primary/5" : "border-caution/50 bg-caution/5"}`}
    >
      <div className="flex items-center gap-1.5">
        <span className={`font-semibold ${mix ? "text-primary" : "text-caution"}`}>
          {mix ? card.header : card.title}
        </span>
        {line && <LineBadge />}
        {mix && <span className="ml-auto text-muted">{card.equity}</span>}
      </div>
      {mix ? <SolverMix card={card} /> : <p className="mt-1 text-muted">{card.body}</p>}
    </section>
  );
}

function SolverMix({ card }: { card: SolverMixCard }) {
  return (
    <>
      <ul className="mt-2 space-y-1.5">
        {card.rows.map((r, i) => (
          <li key={i} data-played={r.played} title={r.played ? undefined : kUnplayedHover}>
            <div className={`flex gap-2 ${r.played ? "" : "text-muted"}`}>
              <span>{r.label}</span>
              {r.ev !== null && <span className={r.best ? "font-bold text-primary" : "text-muted"}>{r.ev}</span>}
              <span className="ml-auto">{r.pct}%</span>
            </div>
            <div className="mt-0.5 h-1 rounded bg-line/50">
              <div className="h-1 rounded bg-primary" style={{ width: `${bar_pct(r.pct)}%` }} />
            </div>
          </li>
        ))}
      </ul>
      {card.note && <p className={`mt-2 ${card.note.clear ? "text-primary" : "text-muted"}`}>{card.note.text}</p>}
      {card.quality && (
        <p data-testid="solve-quality" className="mt-2 text-muted">
          {card.quality}
        </p>
      )}
      <p className="mt-2 text-[11px] text-muted">{card.footer}</p>
    </>
  );
}
