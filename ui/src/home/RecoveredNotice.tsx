import type { RecoveredGame } from "../commands/types";
import { recovered_lines } from "./recovered";

/** At the top of the home screen after a start stored games the program's end had left live; × hides it. */
export function RecoveredNotice({ games, onDismiss }: { games: readonly RecoveredGame[]; onDismiss: () => void }) {
  const lines = recovered_lines(games);
  if (lines.length === 0) return null;
  return (
    <div
      role="status"
      data-testid="recovered-notice"
      className="mx-auto mb-4 flex w-full max-w-3xl items-start gap-3 rounded-xl border border-caution/60 bg-caution/10 px-4 py-3 text-sm"
    >
      <div className="flex-1 space-y-0.5">
        {lines.map((line) => (
          <p key={line} className="font-semibold text-ink">
            {line}
          </p>
        ))}
      </div>
      <button type="button" aria-label="Dismiss" onClick={onDismiss} className="px-1 text-muted hover:text-ink">
        ×
      </button>
    </div>
  );
}
