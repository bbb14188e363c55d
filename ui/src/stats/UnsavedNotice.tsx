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

/** Over the table after its end failed: the game is still live; "Try again" ends it again. */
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
    <NoticeFrame
      testId="kept-open-notice"
      text={failure.text}
      reason={failure.reason}
      onDismiss={onDismiss}
      frame={kOverTable}
    >
      <button
        type="button"
        disabled={saving}
        onClick={() => void retry()}
        className="mt-2 rounded-lg border border-bad/60 px-3 py-1 text-xs font-semibold text-ink hover:bg-bad/20 disabled:opacity-60"
      >
        {saving ? "Saving…" : "Try again"}
      </button>
    </NoticeFrame>
  );
}

const kInPage = "mx-auto mb-4 w-full max-w-3xl bg-bad/10";
const kOverTable = "fixed top-16 left-1/2 z-40 w-[min(36rem,calc(100%-2rem))] -translate-x-1/2 bg-panel shadow-2xl";

function NoticeFrame({
  testId,
  text,
  reason,
  onDismiss,
  frame,
  children,
}: {
  testId: string;
  text: string;
  reason: string | null;
  onDismiss: () => void;
  frame: string;
  children?: ReactNode;
}) {
  return (
    <div
      role="alert"
      data-testid={testId}
      className={`${frame} flex items-start gap-3 rounded-xl border border-bad/60 px-4 py-3 text-sm`}
    >
      <div className="flex-1">
        <p className="font-semibold text-bad">{text}</p>
        {reason && (
          <p data-testid="unsaved-reason" className="mt-0.5 text-xs break-words text-muted">
            {reason}
          </p>
        )}
        {children}
      </div>
      <button type="button" aria-label="Dismiss" onClick={onDismiss} className="px-1 text-muted hover:text-ink">
        ×
      </button>
    </div>
  );
}
