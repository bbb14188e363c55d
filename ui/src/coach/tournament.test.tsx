import { render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { tournamentView } from "../commands/preview";
import type { BettingIcmAdvice, DefenceMath, IcmDefence, PushFoldHint, TournamentView } from "../commands/types";
import { tournament_table_state } from "../table/tableState";
import { icm_betting_texts, icm_defence_texts, kTournamentIdleText, push_fold_texts } from "./tournament";
import { IcmDefenceCard, PushFoldHintBox, TournamentCoachPanel } from "./TournamentCoachPanel";

const hint = (over: Partial<PushFoldHint> = {}): PushFoldHint => ({
  headline: "Jam or fold · 12bb",
  action: "Jam all-in",
  threshold_pct: 14.2,
  nash_pct: 18.6,
  hand_pct: 0.9,
  in_range: true,
  bubble_factor: 1.38,
  note: "QQ jams.",
  ...over,
});
const base = (over: Partial<DefenceMath> = {}): DefenceMath => ({
  bet_frac: 0.5,
  mdf: 0.6667,
  pot_odds: 0.25,
  alpha: 0.3333,
  hero_equity: 0.42,
  should_continue: true,
  equity_margin: 0.17,
  raise_for_value: false,
  value_raise_to_x_bet: 3,
  semi_bluff_raise: false,
  draw_outs: 0,
  flush_outs: 0,
  tainted_outs: 0,
  implied_break_even: 0,
  ...over,
});
const icmDef = (over: Partial<IcmDefence> = {}, b: Partial<DefenceMath> = {}): IcmDefence => ({
  base: base(b),
  bubble_factor: 1.35,
  icm_pot_odds: 0.31,
  icm_should_continue: true,
  exploit: null,
  read_icm_pot_odds: null,
  read_icm_should_continue: null,
  ...over,
});
const icmBet: BettingIcmAdvice = {
  bubble_factor: 1.35,
  icm_size_frac: 0.5,
  icm_value_threshold: 0.62,
  bluff_keep: 0.7,
  note: "Smaller bets, fewer bluffs",
};

describe("push_fold_texts", () => {
  it.each([
    [1.12, null],
    [1.13, " · Nash 19% → ICM 14%"],
    [null, null],
  ])("bubble factor %s gives the Nash note %s", (bf, nash) => {
    expect(push_fold_texts(hint({ bubble_factor: bf })).nash).toBe(nash);
  });

  it.each([
    [hint(), "hand top 1% · jam top 14%", 14.2, 0.9, "good"],
    [hint({ in_range: false, hand_pct: 37.5, threshold_pct: 100 }), "hand top 38% · jam top 100%", 100, 37.5, "bad"],
    [hint({ hand_pct: 130, threshold_pct: 120 }), "hand top 130% · jam top 120%", 100, 100, "good"],
    // A call-or-fold spot, also where no jam can be made and the call stands in for it.
    [
      hint({ headline: "Call or fold · 10bb", action: "Call the jam", threshold_pct: 35.2 }),
      "hand top 1% · call top 35%",
      35.2,
      0.9,
      "good",
    ],
    [
      hint({ headline: "Call or fold · 9.5bb", action: "Fold", in_range: false }),
      "hand top 1% · call top 14%",
      14.2,
      0.9,
      "bad",
    ],
    // Nothing to call, with or without a raise open: the check is right for a hand outside the
    // jam range too.
    [
      hint({ headline: "Nothing to call · check · 10.5bb", action: "Check", in_range: false, hand_pct: 60 }),
      "hand top 60% · jam top 14%",
      14.2,
      60,
      "good",
    ],
    [
      hint({ headline: "Nothing to call · jam or check · 10bb", action: "Check", in_range: false, hand_pct: 60 }),
      "hand top 60% · jam top 14%",
      14.2,
      60,
      "good",
    ],
  ])("right text, capped bar and tone", (h, right, fill, marker, t) => {
    const r = push_fold_texts(h);
    expect([r.right, r.fill, r.marker, r.tone]).toEqual([right, fill, marker, t]);
  });
});

describe("icm_defence_texts", () => {
  it.each([
    [1.05, "Facing 0.50× pot", " · chip-EV spot"],
    [1.06, "Facing 0.50× pot · ICM", " · ICM needs 31% (bubble factor 1.1 — risk is taxed, call tighter)"],
    [1.35, "Facing 0.50× pot · ICM", " · ICM needs 31% (bubble factor 1.4 — risk is taxed, call tighter)"],
  ])("bubble factor %s: header and the price line's tail", (bf, header, tail) => {
    const t = icm_defence_texts(icmDef({ bubble_factor: bf }));
    expect([t.header, t.line, t.tail]).toEqual([header, "Equity 42% · chips need 25%", tail]);
  });

  it("verdict from the ICM decision, not the chip one", () => {
    const t = icm_defence_texts(icmDef({ icm_should_continue: false }, { should_continue: true }));
    expect([t.verdict, t.tone]).toEqual(["Fold", "bad"]);
  });

  it.each([
    [{ semi_bluff_raise: false }, null],
    [
      { semi_bluff_raise: true, draw_outs: 9, flush_outs: 9, value_raise_to_x_bet: 3 },
      "Flush draw · 9 outs — a semi-bluff raise to ~3.0× adds fold equity to your outs.",
    ],
    [
      { semi_bluff_raise: true, draw_outs: 12, flush_outs: 9, tainted_outs: 2, value_raise_to_x_bet: 2.75 },
      "Combo draw · 12 outs (9 flush + 3 straight) · ~10 clean (2 pair the board) — a semi-bluff raise to ~2.8× adds fold equity to your outs.",
    ],
    [
      { semi_bluff_raise: true, draw_outs: 0, value_raise_to_x_bet: 2.5 },
      "Strong draw — a semi-bluff raise to ~2.5× adds fold equity to your outs.",
    ],
  ])("semi-bluff line %#", (b, semi) => {
    expect(icm_defence_texts(icmDef({}, b)).semi).toBe(semi);
  });

  it.each([
    [0, 1.35, null],
    [null, 1.35, null],
    [
      212.5,
      1.35,
      {
        chips: "213",
        tail: " — but ICM discounts implied odds (you can't extract if you bust), so lean on the semi-bluff raise or fold.",
      },
    ],
    [40.2, 1.05, { chips: "40", tail: " — fine deep vs someone who'll pay you off, weak if stacks are shallow." }],
  ])("implied odds %s at bubble factor %s, shown even when continuing", (ibe, bf, implied) => {
    expect(
      icm_defence_texts(icmDef({ bubble_factor: bf, icm_should_continue: true }, { implied_break_even: ibe })).implied,
    ).toEqual(implied);
  });

  it.each([
    [1.35, " — but ICM discounts implied odds (you can't extract if you bust), so fold."],
    [1.05, " — fine deep vs someone who'll pay you off, weak if stacks are shallow."],
  ])("with no raise open the implied-odds line at bubble factor %s leans on no raise", (bf, tail) => {
    expect(icm_defence_texts(icmDef({ bubble_factor: bf }, { implied_break_even: 90 }), false).implied).toEqual({
      chips: "90",
      tail,
    });
  });
});

it("icm_betting_texts", () => {
  expect(icm_betting_texts(icmBet)).toEqual({ head: "ICM · bubble factor 1.4", pill: "size ~50% pot" });
  expect(icm_betting_texts({ ...icmBet, bubble_factor: null, icm_size_frac: 0.335 })).toEqual({
    head: "ICM · bubble factor 1.0",
    pill: "size ~34% pot",
  });
});

const widths = (el: HTMLElement) =>
  [...el.querySelectorAll<HTMLElement>("[style]")].map((e) => e.style.width || e.style.left);

describe("ICM cards", () => {
  it("the push/fold box: pill, right text, bar and note with the Nash line", () => {
    render(<PushFoldHintBox coach={hint({ threshold_pct: 100, hand_pct: 40 })} />);
    const box = screen.getByTestId("push-fold");
    expect(box.textContent).toBe(
      "Jam or fold · 12bbJam all-inhand top 40% · jam top 100%QQ jams. · Nash 19% → ICM 100%",
    );
    expect(widths(box)).toEqual(["100%", "40%"]);
    expect(within(box).getByTitle("Acting range")).toBeInTheDocument();
    expect(within(box).getByTitle("Your hand")).toBeInTheDocument();
  });

  it("the facing-a-bet card: two markers, the ICM line, the semi-bluff and implied lines, the read box", () => {
    render(
      <IcmDefenceCard
        d={icmDef(
          {
            exploit: {
              style: "TAG",
              bluffcatch_mult: 0.8,
              adjusted_pot_odds: 0.36,
              should_continue: false,
              note: "Fold more — TAGs under-bluff",
            },
          },
          { semi_bluff_raise: true, draw_outs: 9, flush_outs: 9, implied_break_even: 180, hero_equity: 1.2 },
        )}
      />,
    );
    const card = screen.getByTestId("icm-defence");
    expect(widths(card)).toEqual(["100%", "25%", "31%"]);
    expect(within(card).getByTitle("ICM price")).toBeInTheDocument();
    expect(screen.getByTestId("icm-line").textContent).toBe(
      "Equity 120% · chips need 25% · ICM needs 31% (bubble factor 1.4 — risk is taxed, call tighter)",
    );
    expect(screen.getByTestId("implied").textContent).toBe(
      "Flat-call needs ≈180 more chips of implied value to break even — but ICM discounts implied odds (you can't extract if you bust), so lean on the semi-bluff raise or fold.",
    );
    expect(screen.getByTestId("defence-exploit").textContent).toBe(
      "Exploit · read TAGFoldFold more — TAGs under-bluff",
    );
  });
});

const live = (over: Partial<TournamentView> = {}): TournamentView => ({
  ...tournamentView(),
  hero_hand: "Pocket queens",
  preflop: {
    hand: "QQ",
    position: "UTG",
    situation: "Open",
    actions: [{ label: "Jam", freq: 1, primary: true }],
    note: "Always",
  },
  preflop_exploit: { style: "Nit", lean: "Tighten", note: "Nits jam narrow" },
  preflop_steal: { style: "Tight", lean: "Steal wider", note: "Blinds fold" },
  defence: icmDef(),
  betting: {
    opponents: 1,
    hero_equity: 0.62,
    value_threshold: 0.55,
    bluff_per_player_fold: 0.4,
    recommend: "ValueBet",
    texture: "Wet",
    suggested_size_frac: 0.66,
    river_bluff_fraction: 0,
    draw_outs: 0,
    flush_outs: 0,
    tainted_outs: 0,
  },
  betting_icm: icmBet,
  ...over,
});
const panel = (v: TournamentView, over = false) =>
  render(
    <TournamentCoachPanel
      view={v}
      adapted={tournament_table_state(v)}
      over={over}
      onRead={vi.fn()}
      onReadCoarse={vi.fn()}
    />,
  );
const order = () =>
  [...screen.getByTestId("coach-panel").children].map((e) =>
    e.getAttribute("data-testid") === "coach-bottom"
      ? "bottom:idle"
      : (e.getAttribute("data-testid") ?? e.textContent!.slice(0, 12)),
  );

describe("TournamentCoachPanel", () => {
  it.each([
    [true, "so lean on the semi-bluff raise or fold."],
    [false, "so fold."],
  ])("the implied-odds line with a raise open %s", (canRaise, ending) => {
    const v = live({ defence: icmDef({}, { implied_break_even: 180 }) });
    panel({ ...v, legal: { ...v.legal!, can_raise: canRaise } });
    expect(screen.getByTestId("implied").textContent).toMatch(new RegExp(`bust\\), ${ending}$`));
  });

  it("on the hero's turn: every present card in order, no idle card", () => {
    panel(live());
    expect(order()).toEqual([
      "coach-header",
      "reads-panel",
      "your-hand",
      "icm-advice",
      "push-fold",
      "gto-mix",
      "Exploit · re",
      "Exploit · re",
      "icm-defence",
      "betting-card",
      "icm-betting",
    ]);
    expect(screen.getByTestId("your-hand").textContent).toBe("Your handPocket queens");
    expect(screen.getByTestId("icm-advice").textContent).toBe(`ICM · Bubble${tournamentView().icm_advice}`);
    // Never demoted and no blocker text.
    expect(screen.getByTestId("betting-card").textContent).not.toContain("Quick estimate");
  });

  it.each([
    ["busted", { hero_busted: true }],
    ["one player left", { players_remaining: 1 }],
  ])("%s: only header, reads, hand, ICM advice and the idle card", (_n, over) => {
    const v = live(over);
    panel(v, true);
    expect(order()).toEqual(["coach-header", "reads-panel", "your-hand", "icm-advice", "bottom:idle"]);
    expect(screen.getByTestId("idle-card").textContent).toBe(`GTO optimal play${kTournamentIdleText}`);
  });

  it("not the hero's turn: idle card, no cards", () => {
    panel(live({ hero_to_act: false, hero_hand: null, icm_advice: null }));
    expect(order()).toEqual(["coach-header", "reads-panel", "bottom:idle"]);
  });

  it("only the ICM betting box on the hero's turn: the box, then the idle card", () => {
    panel(
      live({
        coach_hint: null,
        preflop: null,
        preflop_exploit: null,
        preflop_steal: null,
        defence: null,
        betting: null,
      }),
    );
    expect(order()).toEqual(["coach-header", "reads-panel", "your-hand", "icm-advice", "icm-betting", "bottom:idle"]);
    expect(screen.getByTestId("icm-betting").textContent).toBe(
      "ICM · bubble factor 1.4size ~50% potSmaller bets, fewer bluffs",
    );
  });
});
