import type { ReactNode } from "react";

/** The screen's main action. */
export function PrimaryButton({
  children,
  onClick,
  disabled,
}: {
  children: ReactNode;
  onClick: () => void;
  disabled?: boolean;
}) {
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
