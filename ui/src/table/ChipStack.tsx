import { amount_text } from "../actionbar/sizing";

/** A street bet: a small drawn stack of three chips and the amount. */
export function ChipStack({ amount, exact = false }: { amount: number; exact?: boolean }) {
  return (
    <div data-testid="chip-stack" className="flex items-center gap-1 rounded-full bg-amber-300 py-0.5 pr-2 pl-1 shadow">
      <span className="relative h-4 w-3.5" aria-hidden>
        {["bg-rose-500", "bg-sky-500", "bg-emerald-500"].map((tone, i) => (
          <span key={tone} className={`absolute left-0 h-2 w-3.5 rounded-full border border-black/30 ${tone}`} style={{ bottom: i * 3 }} />
        ))}
      </span>
      <span className="text-xs font-extrabold text-black">{amount_text(amount, exact)}</span>
    </div>
  );
}
