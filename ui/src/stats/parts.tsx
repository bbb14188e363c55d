// What the Session Log and the Tournament Log share: the page state with its two reads, the
// "Clear all" confirmation, the row frame with its name and notes fields, and the breakdowns.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { BreakdownRow, FrequencyDisciplineList, Heading, MdfDisciplineList } from "../dashboard/SessionDashboard";
import { ink, type Tone } from "../format/tones";
import { failure_text } from "../play/store";
import {
  by_accuracy,
  field_change,
  lifetime_breakdowns,
  type BreakdownRec,
  type BreakdownSource,
  type OverflowSource,
} from "./lifetime";

export interface LogRecord {
  id: number;
  ts_ms: number;
  name: string | null;
  notes: string | null;
}

export interface LogOps<R, O> {
  readList: () => Promise<R[]>;
  readOverflow: () => Promise<O>;
  clear: () => Promise<R[]>;
}

/** Over an empty log whose list could not be read (a file too large for the memory left). */
export const kUnreadableLog = "Your history could not be read, so none of it is shown.";

/** The page state: both reads sent at once, each reply taken when it comes; a failed list read
 *  keeps its reason for the empty log, other failures change nothing. */
export function useLogPage<R extends LogRecord, O>(ops: LogOps<R, O>) {
  const [history, setHistory] = useState<R[]>([]);
  const [readError, setReadError] = useState<string | null>(null);
  const [overflow, setOverflow] = useState<O | null>(null);
  const [expanded, setExpanded] = useState<number | null>(null);
  const [confirming, setConfirming] = useState(false);
  useEffect(() => {
    let live = true;
    ops.readList().then(
      (l) => live && setHistory(l),
      (f) => live && setReadError(failure_text(f)),
    );
    ops.readOverflow().then(
      (o) => live && setOverflow(o),
      () => {},
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the page reads once per visit
  }, []);
  return {
    history,
    readError,
    overflow,
    expanded,
    confirming,
    replace: setHistory,
    toggle: (id: number) => setExpanded((e) => (e === id ? null : id)),
    askClear: () => setConfirming(true),
    cancelClear: () => setConfirming(false),
    clear: () =>
      ops.clear().then(
        (l) => {
          setHistory(l);
          setReadError(null);
          setConfirming(false);
          setExpanded(null);
        },
        () => {},
      ),
  };
}

function ClearAll({
  confirming,
  question,
  onAsk,
  onYes,
  onCancel,
}: {
  confirming: boolean;
  question: string;
  onAsk: () => void;
  onYes: () => void;
  onCancel: () => void;
}) {
  if (!confirming)
    return (
      <button
        type="button"
        onClick={onAsk}
        className="rounded-lg border border-line px-3 py-1.5 text-xs text-muted hover:text-ink"
      >
        Clear all
      </button>
    );
  return (
    <div data-testid="clear-confirm" className="flex items-center gap-2 text-xs">
      <span>{question}</span>
      <button type="button" onClick={onYes} className="rounded-lg bg-bad px-3 py-1.5 font-semibold text-ink-dark">
        Yes, clear
      </button>
      <button type="button" onClick={onCancel} className="rounded-lg border border-line px-3 py-1.5">
        Cancel
      </button>
    </div>
  );
}

type LogPage = Pick<
  ReturnType<typeof useLogPage>,
  "confirming" | "askClear" | "clear" | "cancelClear" | "readError"
> & {
  history: unknown[];
};

/** The log's card: its header with "Clear all" while there is a list or one that could not be
 *  read (clearing sets such a file aside: the player's way out), the empty text or the body. */
export function LogLayout({
  head,
  page,
  question,
  emptyText,
  children,
}: {
  head: ReactNode;
  page: LogPage;
  question: string;
  emptyText: string;
  children: ReactNode;
}) {
  const empty = page.history.length === 0;
  return (
    <div className="mx-auto w-full max-w-3xl rounded-2xl border border-line bg-panel p-5 shadow-lg">
      <header className="flex items-start gap-3">
        <div className="flex-1">{head}</div>
        {(!empty || page.readError !== null) && (
          <ClearAll
            confirming={page.confirming}
            question={question}
            onAsk={page.askClear}
            onYes={() => void page.clear()}
            onCancel={page.cancelClear}
          />
        )}
      </header>
      {empty && page.readError !== null ? (
        <div role="alert" data-testid="log-unreadable" className="py-10 text-center text-sm">
          <p className="font-semibold text-bad">{kUnreadableLog}</p>
          <p className="mt-1 text-xs break-words text-muted">{page.readError}</p>
        </div>
      ) : empty ? (
        <p data-testid="log-empty" className="py-10 text-center text-sm text-muted">
          {emptyText}
        </p>
      ) : (
        children
      )}
    </div>
  );
}

/** Two columns of tiles, four from 640 px; the third text is a unit after the value or a line under it. */
export function LogTiles({ tiles, under }: { tiles: [string, string, string, Tone | null][]; under: boolean }) {
  return (
    <div className="mt-4 grid grid-cols-2 gap-2 sm:grid-cols-4">
      {tiles.map(([cap, value, extra, t]) => (
        <div key={cap} data-testid="log-tile" className="rounded-lg border border-line p-2">
          <div className="text-[11px] tracking-wide text-muted uppercase">{cap}</div>
          <div className={`text-xl font-bold ${ink(t)}`}>
            {value}
            {!under && extra && <span className="ml-1 text-xs font-normal text-muted">{extra}</span>}
          </div>
          {under && <div className="text-[11px] text-muted">{extra}</div>}
        </div>
      ))}
    </div>
  );
}

/** A field that reports its text when left; it starts with the stored text and keeps what was typed. */
function EditField({
  label,
  stored,
  placeholder,
  lines,
  onSave,
}: {
  label: string;
  stored: string | null;
  placeholder: string;
  lines?: number;
  onSave: (raw: string) => void;
}) {
  const [text, setText] = useState(stored ?? "");
  const blur = () => {
    const raw = field_change(text, stored);
    if (raw !== null) onSave(raw);
  };
  const cls =
    "mt-0.5 w-full rounded-lg border border-line bg-canvas px-2 py-1 text-sm text-ink placeholder:text-muted/70";
  return (
    <label className="block text-xs text-muted">
      {label}
      {lines ? (
        <textarea
          rows={lines}
          value={text}
          placeholder={placeholder}
          onChange={(e) => setText(e.target.value)}
          onBlur={blur}
          className={cls}
        />
      ) : (
        <input
          value={text}
          placeholder={placeholder}
          onChange={(e) => setText(e.target.value)}
          onBlur={blur}
          className={cls}
        />
      )}
    </label>
  );
}

export interface RowFrameProps {
  rec: LogRecord;
  open: boolean;
  onToggle: () => void;
  title: ReactNode;
  right: ReactNode;
  details: ReactNode;
  namePlaceholder: string;
  notesPlaceholder: string;
  deleteLabel: string;
  onRename: (name: string) => void;
  onNotes: (notes: string) => void;
  onDelete: () => void;
}

/** A row's edit sent, its reply handed on as the new list; a failure changes nothing. */
export const send_edit = <R,>(p: Promise<R[]>, onChange: (list: R[]) => void) => void p.then(onChange, () => {});

export function RowFrame(p: RowFrameProps) {
  return (
    <li data-testid="log-row" className="rounded-lg border border-line">
      <button
        type="button"
        onClick={p.onToggle}
        aria-expanded={p.open}
        className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm"
      >
        <span className={`inline-block text-muted transition-transform ${p.open ? "rotate-90" : ""}`}>▸</span>
        <span data-testid="row-title" className="mr-auto flex items-baseline gap-2">
          {p.title}
        </span>
        <span data-testid="row-right" className="flex gap-3 text-xs">
          {p.right}
        </span>
      </button>
      {p.open && (
        <div data-testid="row-body" className="space-y-2 border-t border-line px-3 py-2">
          <div className="flex flex-wrap gap-x-4 gap-y-1 text-xs text-muted">{p.details}</div>
          <EditField label="Name" stored={p.rec.name} placeholder={p.namePlaceholder} onSave={p.onRename} />
          <EditField label="Notes" stored={p.rec.notes} placeholder={p.notesPlaceholder} lines={2} onSave={p.onNotes} />
          <button
            type="button"
            onClick={p.onDelete}
            className="rounded-lg border border-bad/70 px-3 py-1 text-xs text-bad hover:bg-bad/10"
          >
            {p.deleteLabel}
          </button>
        </div>
      )}
    </li>
  );
}

/** A caption and its value in the normal text colour: "Decisions 102". */
export const Detail = ({
  caption,
  value,
  className = "text-ink",
}: {
  caption: string;
  value: string;
  className?: string;
}) => (
  <span>
    {caption} <span className={className}>{value}</span>
  </span>
);

function BreakdownList({ title, rows }: { title: string; rows: BreakdownRec[] }) {
  if (rows.length === 0) return null;
  return (
    <section data-testid="breakdown-list">
      <Heading>{title}</Heading>
      <ul className="space-y-1">
        {rows.map((r) => (
          <BreakdownRow key={r.key ?? r.name} name={r.key ?? r.name} row={r} decisionsTitle="decisions graded" />
        ))}
      </ul>
    </section>
  );
}

export function LifetimeBreakdowns({
  history,
  overflow,
}: {
  history: readonly { summary: BreakdownSource }[];
  overflow: OverflowSource | null;
}) {
  const life = useMemo(() => lifetime_breakdowns(history, overflow), [history, overflow]);
  if (life.empty) return null;
  return (
    <div data-testid="lifetime-breakdowns" className="mt-2">
      <div className="grid gap-x-6 sm:grid-cols-2">
        <div>
          {life.combined.length > 0 && (
            <ul data-testid="combined-rows" className="mt-4 space-y-1">
              {life.combined.map((r) => (
                <BreakdownRow
                  key={r.name}
                  name={r.name}
                  row={r}
                  decisionsTitle="decisions graded"
                  className="rounded border border-line bg-line/40 px-2 py-1"
                />
              ))}
            </ul>
          )}
          <BreakdownList title="Vs opponent style (lifetime)" rows={by_accuracy(life.style)} />
        </div>
        <BreakdownList title="Vs skill tier (lifetime)" rows={by_accuracy(life.skill)} />
      </div>
      <BreakdownList title="By position (lifetime)" rows={life.position} />
      <FrequencyDisciplineList buckets={life.freq} title="Frequency discipline" />
      <MdfDisciplineList buckets={life.mdf} title="MDF discipline" />
    </div>
  );
}
