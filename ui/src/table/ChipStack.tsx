import { amount_text } from "../actionbar/sizing";

/** A street bet: a small drawn stack of three chips and the amount. */
export function ChipStack({ amount, exact = false }: { amount: number; exact?: boolean }) {
  return (
    <div
      data-testid="chip-stack"
      className="flex h-[1.25em] items-center gap-[0.25em] rounded-full bg-amber-300 pr-[0.5em] pl-[0.25em] whitespace-nowrap shadow"
    >
      <span className="relative h-[1em] w-[0.875em]" aria-hidden>
        {["bg-rose-500", "bg-sky-500", "bg-emerald-500"].map((tone, i) => (
          <span
            key={tone}
            className={`absolute left-0 h-[0.5em] w-[0.875em] rounded-full border border-black/30 ${tone}`}
            style={{ bottom: `${i * 0.1875}em` }}
          />
        ))}
      </span>
      <span className="text-[length:max(11px,0.75em)] font-extrabold text-black">{amount_text(amount, exact)}</span>
    </div>
  );
}
