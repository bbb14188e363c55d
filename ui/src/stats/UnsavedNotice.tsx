import { useState, type ReactNode } from "react";
import type { EndFailure, UnsavedNotice as Notice } from "./unsaved";

/** Above the history screens after an ended game was not stored: its text, the reason when known. */
export function UnsavedNotice({ notice, onDismiss }: { notice: Notice; onDismiss: () => void }) {
  return (
    <NoticeFrame
      testId="unsaved-notice"
      text={notice.text}
      reason={notice.reason}
      onDismiss={onDismiss}
      frame={kInPage}
    />
  );
}

/** At the table after its end failed: the game is still live; "Try again" ends it again. */
export function KeptOpenNotice({
  failure,
  onRetry,
  onDismiss,
}: {
  failure: EndFailure;
  onRetry: () => Promise<void>;
  onDismiss: () => void;
}) {
  const [saving, setSaving] = useState(false);
  const retry = async () => {
    setSaving(true);
    try {
      await onRetry();
    } finally {
      setSaving(false);
    }
  };
  return (
    <TableBand
      bandId="kept-open-band"
      testId="kept-open-notice"
      failure={failure}
      onDismiss={onDismiss}
      action={
        // Beside the text, not under it: the band, and what the table gives up for it, stay low.
        <button
          type="button"
          disabled={saving}
          onClick={() => void retry()}
          className="shrink-0 self-center rounded-lg border border-bad/60 px-3 py-1 text-xs font-semibold whitespace-nowrap text-ink hover:bg-bad/20 disabled:opacity-60"
        >
          {saving ? "Saving…" : "Try again"}
        </button>
      }
    />
  );
}

/** At the table while its finished hands cannot be kept on disk: the game plays on; the band
 *  goes once a keep works again. */
export function KeepFailedNotice({ failure, onDismiss }: { failure: EndFailure; onDismiss: () => void }) {
  return <TableBand bandId="keep-failed-band" testId="keep-failed-notice" failure={failure} onDismiss={onDismiss} />;
}

/** A band at the top of the table screen, in the flow, never over the table: the table's column,
 *  and the table sized to it, give up its height while the band is there. */
function TableBand({
  bandId,
  testId,
  failure,
  onDismiss,
  action,
}: {
  bandId: string;
  testId: string;
  failure: EndFailure;
  onDismiss: () => void;
  action?: ReactNode;
}) {
  return (
    <div data-testid={bandId} className="order-first shrink-0 px-4 pt-2">
      <NoticeFrame
        testId={testId}
        text={failure.text}
        reason={failure.reason}
        onDismiss={onDismiss}
        frame={kAtTable}
        action={action}
      />
    </div>
  );
}

const kInPage = "mx-auto mb-4 w-full max-w-3xl bg-bad/10";
const kAtTable = "mx-auto w-full max-w-3xl bg-panel shadow-lg";

function NoticeFrame({
  testId,
  text,
  reason,
  onDismiss,
  frame,
  action,
}: {
  testId: string;
  text: string;
  reason: string | null;
  onDismiss: () => void;
  frame: string;
  action?: ReactNode;
}) {
  return (
    <div
      role="alert"
      data-testid={testId}
      className={`${frame} flex items-start gap-3 rounded-xl border border-bad/60 px-4 py-3 text-sm`}
    >
      <div className="min-w-0 flex-1">
        <p className="font-semibold text-bad">{text}</p>
        {reason && (
          <p data-testid="unsaved-reason" className="mt-0.5 text-xs break-words text-muted">
            {reason}
          </p>
        )}
      </div>
      {action}
      <button type="button" aria-label="Dismiss" onClick={onDismiss} className="px-1 text-muted hover:text-ink">
        ×
      </button>
    </div>
  );
}
