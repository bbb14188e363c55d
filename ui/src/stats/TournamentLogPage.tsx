import { useMemo } from "react";
import { commands, type CommandClient } from "../commands/client";
import type { TournamentRecord, TourneyOverflow } from "../commands/types";
import { figure_text } from "../format/tones";
import { has_name, record_title } from "./lifetime";
import { Detail, LifetimeBreakdowns, LogLayout, LogTiles, RowFrame, send_edit, useLogPage } from "./parts";
import {
  distribution_segments,
  finish_distribution,
  lifetime_tournament_totals,
  tournament_row_texts,
  tournament_tag,
  tournament_tiles,
  type FinishDist,
} from "./tournamentLog";

export const kNoTournaments =
  "No tournaments saved yet. Play one and hit Exit (or bust / win) and it's logged here — finish, in-the-money rate, ROI, push/fold accuracy, and whether you're improving.";

export function FinishDistributionBar({ dist }: { dist: FinishDist }) {
  const segs = distribution_segments(dist);
  return (
    <section data-testid="finish-dist" className="mt-4">
      <p className="mb-1 text-xs font-semibold tracking-wide text-muted uppercase">Finish distribution</p>
      <div className="flex h-3 overflow-hidden rounded-full bg-line/50">
        {segs.map((s) => (
          <div key={s.title} title={s.title} className={s.bar} style={{ width: `${s.width}%` }} />
        ))}
      </div>
      <div className="mt-1 flex gap-3 text-[11px]">
        {segs.map((s) => (
          <span key={s.legend} className={s.text}>
            {s.legend}
          </span>
        ))}
      </div>
    </section>
  );
}

interface RowProps {
  rec: TournamentRecord;
  open: boolean;
  onToggle: () => void;
  onChange: (list: TournamentRecord[]) => void;
  client?: CommandClient;
}

export function TournamentRow({ rec, open, onToggle, onChange, client = commands }: RowProps) {
  const s = rec.summary;
  const t = tournament_row_texts(s);
  const [tag, tagCls] = tournament_tag(s);
  return (
    <RowFrame
      rec={rec}
      open={open}
      onToggle={onToggle}
      title={
        <>
          <span>{record_title(rec, s.difficulty)}</span>
          {has_name(rec) && <span className="text-[11px] text-muted">{s.difficulty}</span>}
          <span data-testid="row-tag" className={`rounded bg-line/50 px-1 text-[11px] font-semibold ${tagCls}`}>
            {tag}
          </span>
        </>
      }
      right={
        <>
          <span data-testid="row-finish" title={t.finish.title}>
            {t.finish.text}
          </span>
          {t.hands && <span className="text-muted">{t.hands}</span>}
          {t.roi && <span className={figure_text(t.roi.tone)}>{t.roi.text}</span>}
        </>
      }
      details={
        <>
          {t.details.map(([c, v]) => (
            <Detail key={c} caption={c} value={v} />
          ))}
          <div data-testid="stack-journey" className="w-full rounded border border-line px-2 py-1">
            <span className="text-muted">Stack journey (bb) </span>
            <span className="text-ink">{t.journey.start}</span>
            {" → "}
            <span className="text-emerald">{t.journey.peak}</span>
            {" → "}
            <span className={t.journey.finalBad ? "text-bad" : "text-ink"}>{t.journey.final}</span>
          </div>
        </>
      }
      namePlaceholder="e.g. Sunday Major"
      notesPlaceholder="How did it go? What did you work on?"
      deleteLabel="Delete tournament"
      onRename={(name) => send_edit(client.renameTournament(rec.id, name), onChange)}
      onNotes={(notes) => send_edit(client.setTournamentNotes(rec.id, notes), onChange)}
      onDelete={() => send_edit(client.deleteTournament(rec.id), onChange)}
    />
  );
}

export function TournamentLogPage({ client = commands }: { client?: CommandClient }) {
  const page = useLogPage<TournamentRecord, TourneyOverflow>({
    readList: client.tournamentHistory,
    readOverflow: client.tournamentLifetimeOverflow,
    clear: client.clearTournamentHistory,
  });
  const { history, overflow } = page;
  const totals = useMemo(() => lifetime_tournament_totals(history, overflow), [history, overflow]);
  const dist = useMemo(() => finish_distribution(history, overflow), [history, overflow]);
  return (
    <LogLayout
      page={page}
      question="Clear all tournaments?"
      emptyText={kNoTournaments}
      head={
        <>
          <h2 data-testid="log-title" className="text-lg font-semibold">
            Tournament Log
          </h2>
          <p className="text-sm text-muted">MTT results — finish, ITM, and ROI (in buy-ins)</p>
        </>
      }
    >
      <LogTiles tiles={tournament_tiles(totals)} under />
      {dist.total > 0 && <FinishDistributionBar dist={dist} />}
      <LifetimeBreakdowns history={history} overflow={overflow} />
      <ul className="mt-4 space-y-1.5">
        {history.map((rec) => (
          <TournamentRow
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
