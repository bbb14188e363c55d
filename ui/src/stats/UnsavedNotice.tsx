import type { UnsavedNotice as Notice } from "./unsaved";

/** Above the history screens after an ended game was not stored: its text, the reason when known. */
export function UnsavedNotice({ notice, onDismiss }: { notice: Notice; onDismiss: () => void }) {
  return (
    <div
      role="alert"
      data-testid="unsaved-notice"
      className="mx-auto mb-4 flex w-full max-w-3xl items-start gap-3 rounded-xl border border-bad/60 bg-bad/10 px-4 py-3 text-sm"
    >
      <div className="flex-1">
        <p className="font-semibold text-bad">{notice.text}</p>
        {notice.reason && (
          <p data-testid="unsaved-reason" className="mt-0.5 text-xs break-words text-muted">
            {notice.reason}
          </p>
        )}
      </div>
      <button type="button" aria-label="Dismiss" onClick={onDismiss} className="px-1 text-muted hover:text-ink">
        ×
      </button>
    </div>
  );
}
