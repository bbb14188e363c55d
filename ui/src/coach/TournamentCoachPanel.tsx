// The tournament table's "GTO Coach" column: reads, the hand, ICM advice and, on the hero's turn,
// the push/fold, chart, facing-a-bet and betting cards. Tournaments are never solved.
import type { BettingIcmAdvice, GameView, IcmDefence, PushFoldHint, TournamentView } from "../commands/types";
import { tone } from "../format/tones";
import { BettingCard, DefenceExploitBox, ExploitNote, GtoMixCard, MarkedBar, Pill } from "./cards";
import { CoachHeader, IdleCard } from "./CoachPanel";
import { ReadsPanel, type OnRead, type OnReadCoarse } from "./ReadsPanel";
import { checked_to_hero } from "./texts";
import { icm_betting_texts, icm_defence_texts, kTournamentIdleText, push_fold_texts } from "./tournament";

interface Props {
  view: TournamentView;
  /** The view in the cash table's shape; the read controls read it. */
  adapted: GameView;
  over: boolean;
  onRead?: OnRead;
  onReadCoarse?: OnReadCoarse;
}

export function TournamentCoachPanel({ view: v, adapted, over, onRead, onReadCoarse }: Props) {
  const turn = !over && v.hero_to_act;
  const any = turn && !!(v.coach_hint || v.preflop || v.defence || v.betting || v.preflop_exploit || v.preflop_steal);
  return (
    <div data-testid="coach-panel" className="flex min-h-full flex-col gap-3 p-3">
      <CoachHeader />
      {onRead && onReadCoarse && <ReadsPanel state={adapted} onRead={onRead} onReadCoarse={onReadCoarse} />}
      {v.hero_hand && (
        <div data-testid="your-hand" className="flex items-center rounded-lg border border-line px-2 py-1.5 text-xs">
          <span className="text-muted">Your hand</span>
          <span className="ml-auto font-semibold">{v.hero_hand}</span>
        </div>
      )}
      {v.icm_advice && (
        <section data-testid="icm-advice" className="rounded-xl border border-caution/50 bg-caution/10 p-3 text-xs">
          <p className="font-semibold text-caution">ICM · Bubble</p>
          <p className="mt-1">{v.icm_advice}</p>
        </section>
      )}
      {turn && (
        <>
          {v.coach_hint && <PushFoldHintBox coach={v.coach_hint} />}
          {v.preflop && <GtoMixCard advice={v.preflop} />}
          {v.preflop_exploit && <ExploitNote e={v.preflop_exploit} />}
          {v.preflop_steal && <ExploitNote e={v.preflop_steal} />}
          {v.defence && <IcmDefenceCard d={v.defence} canRaise={v.legal?.can_raise ?? true} />}
          {v.betting && (
            <BettingCard
              b={v.betting}
              exploit={v.betting_exploit}
              boardLen={v.board.length}
              blocker={null}
              checkedTo={checked_to_hero(v.seats, v.button)}
            />
          )}
          {v.betting_icm && <IcmBettingBox icm={v.betting_icm} />}
        </>
      )}
      {!any && (
        <div data-testid="coach-bottom" className="mt-auto">
          <IdleCard text={kTournamentIdleText} />
        </div>
      )}
    </div>
  );
}

export function PushFoldHintBox({ coach }: { coach: PushFoldHint }) {
  const t = push_fold_texts(coach);
  return (
    <section data-testid="push-fold" className={`rounded-xl border p-3 text-xs ${tone(t.tone).border}`}>
      <div className="flex flex-wrap items-center gap-1.5">
        <span className="text-[11px] font-semibold tracking-wide text-muted uppercase">{coach.headline}</span>
        <span className={`rounded-full px-2 py-0.5 text-[11px] font-bold ${tone(t.tone).bg} ${tone(t.tone).text}`}>
          {coach.action}
        </span>
        <span className="ml-auto text-muted">{t.right}</span>
      </div>
      <div className="relative mt-2 h-2 rounded bg-line/50">
        <div
          data-bar-fill
          title="Acting range"
          className={`h-2 rounded ${tone(t.tone).fill}`}
          style={{ width: `${t.fill}%` }}
        />
        <div title="Your hand" className="absolute -top-0.5 h-3 w-0.5 bg-ink" style={{ left: `${t.marker}%` }} />
      </div>
      <p className="mt-2 text-muted">
        {coach.note}
        {t.nash && <span className="text-caution">{t.nash}</span>}
      </p>
    </section>
  );
}

export function IcmDefenceCard({ d, canRaise = true }: { d: IcmDefence; canRaise?: boolean }) {
  const t = icm_defence_texts(d, canRaise);
  return (
    <section data-testid="icm-defence" className={`rounded-xl border p-3 text-xs ${tone("sky").border}`}>
      <div className="flex items-center gap-1.5">
        <span className="font-semibold">{t.header}</span>
        <Pill t={t.tone}>{t.verdict}</Pill>
      </div>
      <MarkedBar
        fill={t.eq}
        fillTone={t.tone}
        marker={t.chips}
        markerHover="Chip-EV price"
        more={[{ at: t.icm, hover: "ICM price", t: "caution" }]}
      />
      <p data-testid="icm-line" className="mt-1 text-muted">
        {t.line}
        <span className={t.pressed ? "text-caution" : ""}>{t.tail}</span>
      </p>
      {t.semi && <p className="mt-2 text-caution">{t.semi}</p>}
      {t.implied && (
        <p data-testid="implied" className="mt-2 text-muted">
          Flat-call needs ≈<strong className="text-ink">{t.implied.chips}</strong> more chips of implied value to break
          even{t.implied.tail}
        </p>
      )}
      {d.exploit && <DefenceExploitBox e={d.exploit} />}
    </section>
  );
}

export function IcmBettingBox({ icm }: { icm: BettingIcmAdvice }) {
  const t = icm_betting_texts(icm);
  return (
    <section data-testid="icm-betting" className="rounded-xl border border-caution/50 bg-caution/10 p-3 text-xs">
      <div className="flex items-center">
        <span className="font-semibold text-caution">{t.head}</span>
        <Pill t="caution">{t.pill}</Pill>
      </div>
      <p className="mt-1">{icm.note}</p>
    </section>
  );
}
