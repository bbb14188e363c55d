import type { ReactNode } from "react";

/** A card standing in for a screen that is not built yet. */
export function Placeholder({ title, line, children }: { title: string; line?: string; children?: ReactNode }) {
  return (
    <div className="mx-auto mt-10 w-full max-w-xl rounded-2xl border border-line bg-panel p-8 shadow-lg">
      <h2 className="text-lg font-semibold">{title}</h2>
      {line && <p className="mt-2 text-sm text-muted">{line}</p>}
      {children && <div className="mt-6 flex flex-col gap-3">{children}</div>}
    </div>
  );
}

export function PrimaryButton({ children, onClick, disabled }: { children: ReactNode; onClick: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className="rounded-lg bg-primary px-4 py-2.5 text-sm font-semibold text-ink-dark transition hover:brightness-110 disabled:opacity-60"
    >
      {children}
    </button>
  );
}

export function QuietButton({ children, onClick, title }: { children: ReactNode; onClick: () => void; title?: string }) {
  return (
    <button
      type="button"
      onClick={onClick}
      title={title}
      className="rounded-lg border border-line px-3 py-1.5 text-sm text-ink hover:bg-line/40"
    >
      {children}
    </button>
  );
}
