// The tournament screen's status strip, its finish panel and the review inside it.
import type { TournamentView } from "../commands/types";
import { figure_text, tone } from "../format/tones";
import { finish_headline, review_texts, status_items } from "./status";

/** Each item a column of caption, value and line, all in one row of fixed height at every window
 *  width from the smallest (1,100 px), so items that appear later move nothing below. Only the
 *  leak's name may shorten, with an ellipsis, should an item ever lack the room. */
export function TournamentStatusStrip({ view }: { view: TournamentView }) {
  return (
    <ul data-testid="tournament-strip" className="flex h-12 items-center gap-x-4 overflow-hidden xl:gap-x-6">
      {status_items(view).map((it) => {
        const leak = it.caption === "Biggest leak";
        return (
          <li
            key={it.caption}
            data-status={it.caption}
            className={`flex flex-col whitespace-nowrap ${leak ? "min-w-0 overflow-hidden" : "shrink-0"}`}
          >
            <div className="text-[11px] leading-3.5 tracking-wide text-muted uppercase">{it.caption}</div>
            <div
              title={leak ? it.value : undefined}
              className={`truncate text-sm leading-4.5 font-semibold ${it.tone ? tone(it.tone).text : ""}`}
            >
              {it.value}
            </div>
            <div className="text-[11px] leading-3.5 text-muted">{it.line ?? "\u00a0"}</div>
          </li>
        );
      })}
    </ul>
  );
}

/** In the action bar's place and of its height, so the table above never scrolls away: a long
 *  review scrolls inside its card. */
export function TournamentFinishPanel({ view, onExit }: { view: TournamentView | null; onExit: () => void }) {
  if (view === null) return null;
  const head = finish_headline(view);
  return (
    <div data-slot="tournament-finish" className="flex h-full min-h-0 w-full flex-col items-center gap-2">
      <h2
        data-testid="finish-headline"
        className={`shrink-0 text-xl leading-7 font-extrabold ${head.won ? "text-emerald" : "text-bad"}`}
      >
        {head.text}
      </h2>
      {view.decisions_graded > 0 && <TournamentReview view={view} />}
      <button
        type="button"
        onClick={onExit}
        className="shrink-0 rounded-xl bg-primary px-6 py-2 text-sm font-bold text-ink-dark"
      >
        Back to setup →
      </button>
    </div>
  );
}

export function TournamentReview({ view }: { view: TournamentView }) {
  const t = review_texts(view);
  return (
    <section
      data-testid="tournament-review"
      className="min-h-0 w-full max-w-[28rem] overflow-y-auto rounded-xl border border-line bg-panel px-4 py-3 text-xs"
    >
      <div className="flex items-baseline">
        <h3 className="text-sm font-bold">Your tournament, reviewed</h3>
        <span className="ml-auto text-muted">{t.right}</span>
      </div>
      {t.leak && (
        <div data-testid="review-leak" className="mt-2 rounded border border-bad/40 bg-bad/10 p-2">
          <div className="text-[11px] tracking-wide text-bad uppercase">Biggest leak</div>
          <div className="mt-0.5">{t.leak}</div>
        </div>
      )}
      {t.leaks.length > 0 && (
        <table data-testid="review-leaks" className="mt-2 w-full">
          <thead className="text-muted">
            <tr>
              <th className="text-left font-normal">Category</th>
              <th className="text-right font-normal">Spots</th>
              <th className="text-right font-normal">Misplays</th>
              <th className="text-right font-normal">EV lost</th>
            </tr>
          </thead>
          <tbody>
            {t.leaks.map((r, i) => (
              <tr key={i}>
                <td className="text-left">{r.category}</td>
                <td className="text-right">{r.spots}</td>
                <td className="text-right">{r.misplays}</td>
                <td className={`text-right ${r.lost ? "text-bad" : "text-muted"}`}>{r.lost ?? "—"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {t.regimes && (
        <div data-testid="review-regimes" className="mt-3">
          <div className="text-[11px] tracking-wide text-muted uppercase">Accuracy by pressure (ICM)</div>
          <ul className="mt-1 space-y-0.5">
            {t.regimes.map((r, i) => (
              <li key={i} className="flex">
                <span>{r.category}</span>
                <span className="ml-auto">
                  <span className={`font-semibold ${tone(r.tone).text}`}>{r.acc}</span>
                  <span className="text-muted">{r.rest}</span>
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {t.allin && (
        <div data-testid="review-allin" className="mt-3 flex">
          <span>{t.allin.left}</span>
          <span className={`ml-auto font-semibold ${figure_text(t.allin.tone)}`}>{t.allin.right}</span>
        </div>
      )}
    </section>
  );
}
