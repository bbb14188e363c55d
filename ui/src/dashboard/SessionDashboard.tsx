import { useEffect, useState, type ReactNode } from "react";
import { commands, type CommandClient } from "../commands/client";
import type {
  DecisionRecord,
  FreqBucket,
  LiveStats,
  MdfBucket,
  PositionPerf,
  SessionRecord,
  SkillPerf,
  Verdict,
  VillainPerf,
} from "../commands/types";
import { bar_pct, chip_net, loss_figure, loss_text, signed, signed_figure, whole } from "../format/numbers";
import { figure_text, ink, tone } from "../format/tones";
import { ev_loss_text } from "../history/replay";
import { Overlay } from "../table/parts";
import {
  accuracy_tone,
  allin_luck,
  confidence_line,
  dashboard_tiles,
  frequency_rows,
  mdf_rows,
  mix_widths,
  past_sessions,
  session_summary_sentence,
  session_trend,
  trend_text,
  type DisciplineRow,
} from "./stats";

const kBlue = "bg-sky-400";

export const Heading = ({ children, right }: { children: ReactNode; right?: ReactNode }) => (
  <div className="mt-4 mb-1.5 flex items-baseline text-xs font-semibold tracking-wide text-muted uppercase">
    <h3>{children}</h3>
    {right !== undefined && <span className="ml-auto normal-case">{right}</span>}
  </div>
);

export function DisciplineBar({ share, target, flagged }: { share: number; target: number; flagged: boolean }) {
  return (
    <div className="relative mt-1 h-1.5 rounded-full bg-line/60">
      <div
        title={`you ${whole(share)}%`}
        className={`h-1.5 rounded-full ${flagged ? "bg-caution" : kBlue}`}
        style={{ width: `${bar_pct(share)}%` }}
      />
      <div
        title={`GTO ${whole(target)}%`}
        className="absolute -top-0.5 h-2.5 w-0.5 -translate-x-1/2 bg-ink"
        style={{ left: `${bar_pct(target)}%` }}
      />
    </div>
  );
}

function DisciplineLine({ row, text }: { row: DisciplineRow; text: string }) {
  return (
    <li className="text-xs">
      <div className="flex gap-2">
        <span>{row.category}</span>
        <span className="ml-auto text-muted">{text}</span>
        <span className={row.flagged ? "text-caution" : "text-muted"}>{row.status}</span>
      </div>
      <DisciplineBar share={row.share} target={row.target} flagged={row.flagged} />
    </li>
  );
}

export function FrequencyDisciplineList({
  buckets,
  title = "Frequency discipline",
}: {
  buckets: FreqBucket[] | undefined;
  title?: string;
}) {
  if (!buckets || buckets.length === 0) return null;
  const groups = frequency_rows(buckets);
  return (
    <section data-testid="freq-discipline">
      <Heading>{title}</Heading>
      {groups.length === 0 ? (
        <p className="text-xs text-muted">Play more hands to surface your frequency leaks.</p>
      ) : (
        <>
          <p className="text-xs text-muted">
            One pick is never wrong in a mixed spot — the long-run frequency is what leaks.
          </p>
          {groups.map((g) => (
            <div key={g.situation} className="mt-2">
              <p className="text-[11px] tracking-wide text-muted uppercase">{g.situation}</p>
              <ul className="space-y-1.5">
                {g.rows.map((r, i) => (
                  <DisciplineLine key={i} row={r} text={`GTO ${whole(r.target)}% · you ${whole(r.share)}%`} />
                ))}
              </ul>
            </div>
          ))}
        </>
      )}
    </section>
  );
}

export function MdfDisciplineList({
  buckets,
  title = "Fold discipline vs MDF",
}: {
  buckets: MdfBucket[] | undefined;
  title?: string;
}) {
  if (!buckets || buckets.length === 0) return null;
  const rows = mdf_rows(buckets);
  return (
    <section data-testid="mdf-discipline">
      <Heading>{title}</Heading>
      {rows.length === 0 ? (
        <p className="text-xs text-muted">Face a few more bets to measure your fold discipline.</p>
      ) : (
        <>
          <p className="text-xs text-muted">
            MDF is the minimum you must continue with to stop a bettor auto-profiting on bluffs.
          </p>
          <ul className="mt-2 space-y-1.5">
            {rows.map((r, i) => (
              <DisciplineLine key={i} row={r} text={`continue ${whole(r.share)}% · MDF ${whole(r.target)}%`} />
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

export function DecisionMixBar({ optimal, inRange, mistakes }: { optimal: number; inRange: number; mistakes: number }) {
  const [a, b, c] = mix_widths(optimal, inRange, mistakes);
  return (
    <div data-testid="decision-mix" className="mt-3">
      <div className="flex h-2.5 overflow-hidden rounded-full bg-line/50">
        <div title={`${optimal} optimal`} className="bg-emerald" style={{ width: `${a}%` }} />
        <div title={`${inRange} in range`} className={kBlue} style={{ width: `${b}%` }} />
        <div title={`${mistakes} mistakes`} className="bg-bad" style={{ width: `${c}%` }} />
      </div>
      <div className="mt-1 flex justify-between text-[11px]">
        <span className="text-emerald">{optimal} optimal</span>
        <span className="text-sky-400">{inRange} in range</span>
        <span className="text-bad">{mistakes} mistakes</span>
      </div>
    </div>
  );
}

type PerfRow = {
  decisions: number;
  accuracy_pct: number | null;
  hands: number;
  net_chips: number;
  bb_per_100: number | null;
};

export function BreakdownRow({
  name,
  row,
  decisionsTitle,
  className = "",
}: {
  name: string;
  row: PerfRow;
  decisionsTitle?: string;
  className?: string;
}) {
  const acc = row.accuracy_pct ?? 0,
    bb = row.bb_per_100 ?? 0;
  return (
    <li className={`flex gap-2 text-xs ${className}`}>
      <span className="mr-auto">{name}</span>
      <span title={decisionsTitle} className="text-muted">
        {row.decisions}d
      </span>
      <span className={tone(accuracy_tone(acc)).text}>{whole(acc)}%</span>
      {row.hands > 0 && (
        <span
          title={`${signed(row.net_chips)} chips over ${row.hands} hands`}
          className={figure_text(signed_figure(bb).tone)}
        >
          {signed(bb)} bb/100
        </span>
      )}
    </li>
  );
}

export function PastSessionsBox({ history }: { history: SessionRecord[] }) {
  const p = past_sessions(history);
  const tiles: [string, string, string][] = [
    ["hands", String(p.hands), ""],
    ["net", chip_net(p.net), figure_text(signed_figure(p.net).tone)],
    ["avg acc", `${whole(p.avgAcc)}%`, ""],
    ["avg bb/100", signed(p.avgBb), figure_text(signed_figure(p.avgBb).tone)],
  ];
  return (
    <section data-testid="past-sessions">
      <Heading right={`last ${p.count}`}>Past sessions</Heading>
      <div className="grid grid-cols-4 gap-1.5">
        {tiles.map(([cap, value, cls]) => (
          <div key={cap} className="rounded border border-line px-1.5 py-1 text-center">
            <div className={`text-sm font-semibold ${cls}`}>{value}</div>
            <div className="text-[11px] text-muted">{cap}</div>
          </div>
        ))}
      </div>
      <ul className="mt-1.5 max-h-28 space-y-0.5 overflow-y-auto text-xs">
        {p.list.map((s) => (
          <li key={s.id} className="flex gap-2">
            <span className="mr-auto text-muted">{`${new Date(s.ts_ms).toLocaleDateString()} · ${s.summary.difficulty} · ${s.summary.hands_played}h`}</span>
            <span className="text-muted">{whole(s.summary.accuracy_pct ?? 0)}%</span>
            <span className={figure_text(signed_figure(s.summary.net_result_chips).tone)}>
              {chip_net(s.summary.net_result_chips)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

const kVerdict: Record<Verdict, [string, string]> = {
  Optimal: ["Optimal", "bg-emerald/15 text-emerald"],
  InRange: ["In range", "bg-sky-400/15 text-sky-400"],
  Mistake: ["Mistake", "bg-bad/15 text-bad"],
};

function DecisionCard({ d }: { d: DecisionRecord }) {
  const [word, cls] = kVerdict[d.verdict];
  const loss = ev_loss_text(d);
  return (
    <li className="rounded-lg border border-line p-2 text-xs">
      <div className="flex gap-2">
        <span>
          <span className="text-muted">#{d.hand_number}</span>
          {` ${d.street} · ${d.position} · ${d.situation}`}
        </span>
        <span className={`ml-auto rounded px-1.5 ${cls}`}>{word}</span>
      </div>
      <div className="mt-0.5 flex gap-2 text-muted">
        <span>
          You: <span className="text-ink">{d.action}</span>
          {` — ${d.note}`}
        </span>
        {loss !== null && <span className="ml-auto text-bad">{loss}</span>}
      </div>
    </li>
  );
}

function Breakdowns<R extends PerfRow>({ title, rows, name }: { title: string; rows: R[]; name: (r: R) => string }) {
  if (rows.length === 0) return null;
  return (
    <section>
      <Heading>{title}</Heading>
      <ul className="space-y-1">
        {rows.map((r, i) => (
          <BreakdownRow key={i} name={name(r)} row={r} />
        ))}
      </ul>
    </section>
  );
}

interface Props {
  stats: LiveStats;
  bigBlind: number;
  onClose: () => void;
  client?: CommandClient;
}

/** The live statistics drawer of a cash session; it only displays. */
export function SessionDashboard({ stats: s, bigBlind, onClose, client = commands }: Props) {
  const [history, setHistory] = useState<SessionRecord[]>([]);
  useEffect(() => {
    let live = true;
    client.sessionHistory().then(
      (list) => live && setHistory(list),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client]);
  const trend = session_trend(history);
  const sentence = session_summary_sentence(s);
  const ci = confidence_line(s.winrate);
  const luck = allin_luck(s.allin, bigBlind);
  return (
    <Overlay onClose={onClose} width="max-w-[28rem]" label="Session Dashboard">
      <div className="flex h-full flex-col">
        <div className="flex items-start border-b border-line px-5 py-4">
          <div className="mr-auto">
            <h2 className="text-lg font-semibold">Session Dashboard</h2>
            <p className="text-xs text-muted">{s.hands_played} hands played</p>
            {trend && (
              <p
                data-testid="trend"
                title={`Trend across the last ${trend.n} sessions (by GTO accuracy)`}
                className={`text-xs ${trend.dir === "up" ? "text-emerald" : trend.dir === "down" ? "text-bad" : "text-muted"}`}
              >
                {trend_text(trend)}
              </p>
            )}
          </div>
          <button type="button" onClick={onClose} className="rounded-lg border border-line px-3 py-1.5 text-sm">
            Close
          </button>
        </div>
        <div data-testid="dashboard-body" className="flex-1 overflow-y-auto px-5 py-4">
          {sentence && (
            <p data-testid="summary-sentence" className="mb-3 rounded-lg bg-primary/10 p-2 text-xs text-primary">
              {sentence}
            </p>
          )}
          <div className="grid grid-cols-2 gap-2">
            {dashboard_tiles(s).map(([cap, value, unit, t]) => (
              <div key={cap} data-testid="dash-tile" className="rounded-lg border border-line p-2">
                <div className="text-[11px] tracking-wide text-muted uppercase">{cap}</div>
                <div className={`text-xl font-bold ${ink(t)}`}>{value}</div>
                <div className="text-[11px] text-muted">{unit}</div>
              </div>
            ))}
          </div>
          {ci && (
            <p data-testid="ci-line" className="mt-2 text-xs text-muted">
              {ci.head}
              <span className={ci.tone ? tone(ci.tone).text : ""}>{ci.verdict}</span>
            </p>
          )}
          {luck && (
            <div data-testid="allin-luck" className="mt-2 rounded-lg border border-line p-2 text-xs">
              <p className="font-semibold">
                All-in luck <span className="font-normal text-muted">{luck.caption}</span>
              </p>
              <p>
                {luck.head}
                <span className={figure_text(luck.tone)}>{luck.tail}</span>
              </p>
              {s.ev_bb_per_100 !== null && (
                <p>
                  Luck-adjusted win rate:{" "}
                  <span className={figure_text(signed_figure(s.ev_bb_per_100, { digits: 1 }).tone)}>
                    {signed(s.ev_bb_per_100, 1)} bb/100
                  </span>{" "}
                  <span className="text-muted">(vs {signed(s.bb_per_100 ?? 0, 1)} raw)</span>
                </p>
              )}
            </div>
          )}
          <DecisionMixBar optimal={s.optimal} inRange={s.in_range} mistakes={s.mistakes} />
          {s.leaks.length > 0 && (
            <section data-testid="leaks">
              <Heading>Biggest leaks</Heading>
              <ul className="space-y-1">
                {s.leaks.map((l, i) => (
                  <li key={i} className="flex gap-2 rounded bg-bad/10 px-2 py-1 text-xs">
                    <span className="mr-auto">{l.category}</span>
                    <span title="mistakes / decisions" className="text-muted">
                      {l.mistakes}/{l.decisions}
                    </span>
                    <span className={figure_text(loss_figure(l.ev_lost_bb ?? 0).tone)}>
                      {loss_text(l.ev_lost_bb ?? 0)} bb
                    </span>
                  </li>
                ))}
              </ul>
            </section>
          )}
          <FrequencyDisciplineList buckets={s.freq_discipline} />
          <MdfDisciplineList buckets={s.mdf_discipline} />
          <Breakdowns
            title="Vs opponent type"
            rows={[...s.by_villain].sort((a, b) => (a.accuracy_pct ?? 0) - (b.accuracy_pct ?? 0))}
            name={(r: VillainPerf) => r.style}
          />
          <Breakdowns title="By position" rows={s.by_position} name={(r: PositionPerf) => r.position} />
          <Breakdowns title="Vs skill tier" rows={s.by_skill} name={(r: SkillPerf) => r.skill} />
          {history.length > 0 && <PastSessionsBox history={history} />}
          <section data-testid="recent">
            <Heading right={`${s.decisions} graded`}>Recent decisions</Heading>
            {s.recent.length === 0 ? (
              <p className="py-3 text-center text-xs text-muted">No decisions yet — play a few hands.</p>
            ) : (
              <ul className="space-y-1.5">
                {s.recent.map((d, i) => (
                  <DecisionCard key={i} d={d} />
                ))}
              </ul>
            )}
          </section>
        </div>
      </div>
    </Overlay>
  );
}
