import { useMemo, useState } from "react";
import { commands, type CommandClient } from "../commands/client";
import type { CashOverflow, SessionRecord } from "../commands/types";
import { session_trend } from "../dashboard/stats";
import { figure_text, tone } from "../format/tones";
import {
  has_name,
  kProfileKey,
  lifetime_cash_totals,
  log_luck_line,
  log_trend_line,
  record_title,
  session_log_tiles,
  session_log_title,
  session_row_texts,
} from "./lifetime";
import { Detail, LifetimeBreakdowns, LogLayout, LogTiles, RowFrame, send_edit, useLogPage } from "./parts";
import { VarianceSimulator } from "./VarianceSimulator";

export const kNoSessions =
  "No sessions saved yet. Play a hand or two and your session is logged here automatically — win-rate, GTO accuracy, leaks, and whether you're improving over time.";

function readProfile(): string {
  try {
    return window.localStorage.getItem(kProfileKey) ?? "";
  } catch {
    return "";
  }
}

function writeProfile(name: string) {
  try {
    window.localStorage.setItem(kProfileKey, name);
  } catch {
    // A storage that refuses keeps the name for this page only.
  }
}

interface RowProps {
  rec: SessionRecord;
  open: boolean;
  onToggle: () => void;
  onChange: (list: SessionRecord[]) => void;
  client?: CommandClient;
}

export function SessionRow({ rec, open, onToggle, onChange, client = commands }: RowProps) {
  const t = session_row_texts(rec.summary);
  const [hands, acc, bb] = t.right;
  return (
    <RowFrame
      rec={rec}
      open={open}
      onToggle={onToggle}
      title={
        <>
          <span>{record_title(rec, rec.summary.difficulty)}</span>
          {has_name(rec) && <span className="text-[11px] text-muted">{rec.summary.difficulty}</span>}
        </>
      }
      right={
        <>
          <span className="text-muted">{hands}</span>
          <span className={t.accGood ? "text-emerald" : "text-caution"}>{acc}</span>
          <span className={figure_text(t.netTone)}>{bb}</span>
        </>
      }
      details={t.details.map(([c, v]) => (
        <Detail key={c} caption={c} value={v} />
      ))}
      namePlaceholder="e.g. Evening grind"
      notesPlaceholder="What did you work on / notice this session?"
      deleteLabel="Delete session"
      onRename={(name) => send_edit(client.renameSession(rec.id, name), onChange)}
      onNotes={(notes) => send_edit(client.setSessionNotes(rec.id, notes), onChange)}
      onDelete={() => send_edit(client.deleteSession(rec.id), onChange)}
    />
  );
}

export function SessionLogPage({ client = commands }: { client?: CommandClient }) {
  const page = useLogPage<SessionRecord, CashOverflow>({
    readList: client.sessionHistory,
    readOverflow: client.lifetimeOverflow,
    clear: client.clearHistory,
  });
  const [profile, setProfile] = useState(readProfile);
  const { history, overflow } = page;
  const totals = useMemo(() => lifetime_cash_totals(history, overflow), [history, overflow]);
  const trend = useMemo(() => session_trend(history), [history]);
  const tl = trend && log_trend_line(trend);
  const luck = log_luck_line(totals);
  return (
    <LogLayout
      page={page}
      question="Clear all sessions?"
      emptyText={kNoSessions}
      head={
        <>
          <h2 data-testid="log-title" className="text-lg font-semibold">
            {session_log_title(profile)}
          </h2>
          <input
            aria-label="Profile name"
            value={profile}
            placeholder="Add your name / profile (optional)"
            onChange={(e) => {
              setProfile(e.target.value);
              writeProfile(e.target.value);
            }}
            className="w-full bg-transparent text-sm text-muted outline-none placeholder:text-muted/60"
          />
        </>
      }
    >
      <LogTiles tiles={session_log_tiles(totals)} under={false} />
      {tl && (
        <p
          data-testid="log-trend"
          className={`mt-3 rounded-lg px-2 py-1 text-xs ${tl.tone ? `${tone(tl.tone).bg} ${tone(tl.tone).text}` : "bg-line/40 text-ink"}`}
        >
          {`${tl.arrow} ${tl.text}`}
          {tl.delta && <span className="text-muted">{` ${tl.delta}`}</span>}
        </p>
      )}
      {luck && (
        <p data-testid="log-luck" className="mt-2 text-xs">
          {luck.luck && (
            <>
              {luck.luck.head}
              <span className={figure_text(luck.luck.tone)}>{luck.luck.value}</span>
              {" vs EV"}
            </>
          )}
          {luck.ev && (
            <>
              {luck.ev.sep}
              <span className={figure_text(luck.ev.tone)}>{luck.ev.value}</span>
            </>
          )}
        </p>
      )}
      <LifetimeBreakdowns history={history} overflow={overflow} />
      <VarianceSimulator defaultWinrate={Math.round(totals.bb_per_100)} />
      <ul className="mt-4 space-y-1.5">
        {history.map((rec) => (
          <SessionRow
            key={rec.id}
            rec={rec}
            open={page.expanded === rec.id}
            onToggle={() => page.toggle(rec.id)}
            client={client}
            onChange={page.replace}
          />
        ))}
      </ul>
    </LogLayout>
  );
}
