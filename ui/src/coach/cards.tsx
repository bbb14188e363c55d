// The coach column's cards that the tournament panel and the drill reuse.
import type { ReactNode } from "react";
import type {
  BettingAdvice,
  BettingExploit,
  DefenceExploit,
  DefenceMath,
  PreflopAdvice,
  PreflopExploit,
} from "../commands/types";
import { bar_pct, share_pct } from "../format/numbers";
import { tone, type Tone } from "../format/tones";
import type { SolveQuality } from "./solve_quality";
import { betting_texts, defence_texts, multiway_badge } from "./texts";

export const kReadBadgeHover = "Advice shifted by your read — unread seats get pure GTO";

export const ReadBadge = () => (
  <span title={kReadBadgeHover} className="rounded bg-caution/15 px-1 text-[11px] font-bold text-caution uppercase">
    Read
  </span>
);

/** Above a demoted estimate: what the solver card over it is, exact or stopped close to it. */
export type Demotion = false | "exact" | "close";

export const QuickEstimateTag = ({ by }: { by: "exact" | "close" }) => (
  <p className="mb-1 text-[11px] text-muted">
    <span className="rounded border border-line px-1 uppercase">Quick estimate</span>{" "}
    {by === "exact" ? "solver above is exact" : "solver above is close to GTO"}
  </p>
);

export const Pill = ({ t, children }: { t: Tone; children: ReactNode }) => (
  <span className={`ml-auto rounded-full px-2 py-0.5 text-[11px] font-bold ${tone(t).bg} ${tone(t).text}`}>
    {children}
  </span>
);

interface BarMarker {
  at: number;
  hover: string;
  t?: Tone;
}

/** A bar with thin markers: the fill and the markers held to 0–100 %. */
export function MarkedBar({
  fill,
  marker,
  fillTone,
  markerHover,
  more = [],
}: {
  fill: number;
  marker: number;
  fillTone: Tone;
  markerHover: string;
  more?: BarMarker[];
}) {
  return (
    <div className="relative mt-2 h-2 rounded bg-line/50">
      <div data-bar-fill className={`h-2 rounded ${tone(fillTone).fill}`} style={{ width: `${bar_pct(fill)}%` }} />
      {[{ at: marker, hover: markerHover } as BarMarker, ...more].map((m) => (
        <div
          key={m.hover}
          title={m.hover}
          className={`absolute -top-0.5 h-3 w-0.5 ${m.t ? tone(m.t).fill : "bg-ink"}`}
          style={{ left: `${bar_pct(m.at)}%` }}
        />
      ))}
    </div>
  );
}

export function GtoMixCard({ advice, className = "" }: { advice: PreflopAdvice; className?: string }) {
  return (
    <section
      data-testid="gto-mix"
      className={`rounded-xl border border-primary/50 bg-primary/5 p-3 text-xs ${className}`}
    >
      <div className="flex items-center gap-1.5">
        <span className="font-semibold text-primary">GTO optimal</span>
        {advice.note.includes("Read-adjusted") && <ReadBadge />}
        <span className="ml-auto text-muted">{advice.situation}</span>
      </div>
      <p className="mt-0.5 text-muted">
        {advice.hand} · {advice.position}
      </p>
      <ul className="mt-2 space-y-1.5">
        {advice.actions.map((a, i) => {
          const pct = share_pct(a.freq ?? 0);
          return (
            <li key={i}>
              <div className="flex">
                <span className={a.primary ? "font-semibold" : "text-muted"}>{a.label}</span>
                <span className="ml-auto">{pct}%</span>
              </div>
              <div className="mt-0.5 h-1 rounded bg-line/50">
                <div
                  className={`h-1 rounded ${a.primary ? "bg-primary" : "bg-muted/60"}`}
                  style={{ width: `${bar_pct(pct)}%` }}
                />
              </div>
            </li>
          );
        })}
      </ul>
      <p className="mt-2 text-muted">{advice.note}</p>
    </section>
  );
}

export function ExploitNote({ e }: { e: PreflopExploit }) {
  return (
    <section className="rounded-xl border border-read/50 bg-read/5 p-3 text-xs">
      <div className="flex items-center">
        <span className="font-semibold text-read">Exploit · read {e.style}</span>
        <Pill t="read">{e.lean}</Pill>
      </div>
      <p className="mt-1 text-muted">{e.note}</p>
    </section>
  );
}

/** Heads-up or multiway, and how the coach reads the spot: `quality` is the shown answer's. */
export function MultiwayBadge({ opponents, quality }: { opponents: number; quality: SolveQuality["kind"] | null }) {
  const t = multiway_badge(opponents, quality);
  return (
    <div data-testid="multiway" title={t.hover} className="flex items-center gap-1.5 text-xs">
      <span className="font-semibold">{t.head}</span>
      <span className={tone(t.tone).text}>{t.tag}</span>
    </div>
  );
}

export const BlockerBox = ({ text }: { text: string }) => (
  <p className="mt-2 rounded bg-primary/10 p-2 text-primary">{text}</p>
);

function Frame({
  demoted,
  border,
  testid,
  children,
}: {
  demoted: Demotion;
  border: string;
  testid: string;
  children: ReactNode;
}) {
  return (
    <section
      data-testid={testid}
      className={`rounded-xl border p-3 text-xs ${demoted ? "border-line opacity-80" : border}`}
    >
      {demoted && <QuickEstimateTag by={demoted} />}
      {children}
    </section>
  );
}

interface DefenceProps {
  d: DefenceMath;
  exploit: DefenceExploit | null;
  boardLen: number;
  demoted?: Demotion;
  blocker: string | null;
}

export function DefenceCard({ d, exploit, boardLen, demoted = false, blocker }: DefenceProps) {
  const t = defence_texts(d, boardLen);
  return (
    <Frame demoted={demoted} border={tone("sky").border} testid="defence-card">
      <div className="flex items-center gap-1.5">
        <span className="font-semibold">{t.header}</span>
        {exploit && <ReadBadge />}
        <Pill t={t.tone}>{t.verdict}</Pill>
      </div>
      <MarkedBar
        fill={t.eq}
        marker={t.need}
        fillTone={d.should_continue ? "good" : "bad"}
        markerHover="Equity you need (pot odds)"
      />
      <div className="mt-1 flex text-muted">
        <span>
          {demoted ? "Est. equity" : "Equity"} {t.eq}%
        </span>
        <span className="ml-auto">Need {t.need}%</span>
      </div>
      <p className="mt-2 text-muted">{t.paragraph}</p>
      {t.semi && (
        <div className="mt-2 rounded border border-caution/50 bg-caution/10 p-2">
          <p className="font-semibold text-caution">{t.semi.head}</p>
          <p>{t.semi.text}</p>
          {t.semi.implied !== null && (
            <p className="mt-1">
              Or flat-call on <strong>implied odds</strong>: direct odds are short, but a call breaks even if you expect
              to win ≈ <strong>{t.semi.implied}</strong> more chips on a later street when you complete — fine
              deep-stacked vs someone who'll pay you off, weak if stacks are shallow.
            </p>
          )}
        </div>
      )}
      {blocker && <BlockerBox text={blocker} />}
      {exploit && <DefenceExploitBox e={exploit} />}
    </Frame>
  );
}

/** The read's own verdict on a bet faced. */
export function DefenceExploitBox({ e }: { e: DefenceExploit }) {
  return (
    <div data-testid="defence-exploit" className="mt-2 rounded border border-read/50 bg-read/5 p-2">
      <div className="flex">
        <span className="font-semibold text-read">Exploit · read {e.style}</span>
        <span className={`ml-auto font-semibold ${e.should_continue ? "text-emerald" : "text-bad"}`}>
          {e.should_continue ? "Continue" : "Fold"}
        </span>
      </div>
      <p className="mt-1 text-muted">{e.note}</p>
    </div>
  );
}

interface BettingProps {
  b: BettingAdvice;
  exploit: BettingExploit | null;
  boardLen: number;
  demoted?: Demotion;
  blocker: string | null;
  checkedTo?: boolean;
}

export function BettingCard({ b, exploit, boardLen, demoted = false, blocker, checkedTo = true }: BettingProps) {
  const t = betting_texts(b, exploit, boardLen, checkedTo);
  return (
    <Frame demoted={demoted} border={tone("raise").border} testid="betting-card">
      <div className="flex items-center gap-1.5">
        <span className="font-semibold">{t.header}</span>
        {exploit && <ReadBadge />}
        <Pill t={t.tone}>{t.label}</Pill>
      </div>
      <MarkedBar fill={t.eq} marker={t.bar} fillTone={t.tone} markerHover="Value-bet bar" />
      <div className="mt-1 flex text-muted">
        <span>
          {demoted ? "Est. equity" : "Equity"} {t.eq}%
        </span>
        <span className="ml-auto">Value bar {t.bar}%</span>
      </div>
      {t.size && (
        <div className="mt-2 flex">
          <span>{t.size.left}</span>
          <span className="ml-auto font-semibold">{t.size.right}</span>
        </div>
      )}
      {t.semi && <p className="mt-2 text-caution">{t.semi}</p>}
      {t.river && (
        <div className="mt-2 flex">
          <span>River balance · this size</span>
          <span className="ml-auto font-semibold">{t.river}</span>
        </div>
      )}
      <p className="mt-2 text-muted">{t.paragraph}</p>
      {blocker && <BlockerBox text={blocker} />}
      {exploit && t.exploit && (
        <div className="mt-2 rounded border border-read/50 bg-read/5 p-2">
          <div className="flex">
            <span className="font-semibold text-read">Exploit · read {exploit.style}</span>
            <span className="ml-auto font-semibold">{t.exploit.right}</span>
          </div>
          <p className="mt-1 text-muted">{exploit.note}</p>
          {t.exploit.size && <p className="mt-1">{t.exploit.size}</p>}
        </div>
      )}
    </Frame>
  );
}
