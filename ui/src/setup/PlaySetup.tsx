import { useState, type ReactNode } from "react";
import type { Difficulty, TableConfig, TournamentConfig } from "../commands/types";
import {
  cash_start_args,
  field_line,
  kDefaultChoices,
  kFieldSizes,
  kGameTypes,
  kPlayers,
  kRakeCaps,
  kRakePercents,
  kSkills,
  kSkillText,
  kStacks,
  kStakes,
  kStraddles,
  tournament_start_args,
  type Option,
  type SetupChoices,
} from "./choices";

interface Props {
  onStartCash: (config: TableConfig, heroSeat: number, difficulty: Difficulty) => void;
  onStartTournament: (config: TournamentConfig, difficulty: Difficulty) => void;
  /** Why the last start was refused, shown under the button. */
  error: string | null;
}

/** The Play tab's card: cash game or tournament, the table, the opponents, and the start. */
export function PlaySetup({ onStartCash, onStartTournament, error }: Props) {
  // Fresh defaults on every showing: the card remembers nothing between visits.
  const [c, setC] = useState<SetupChoices>(kDefaultChoices);
  const set =
    <K extends keyof SetupChoices>(key: K) =>
    (value: SetupChoices[K]) =>
      setC((s) => ({ ...s, [key]: value }));
  const cash = c.gameType === "cash";

  const start = () => {
    if (cash) {
      const a = cash_start_args(c);
      onStartCash(a.config, a.heroSeat, a.difficulty);
    } else {
      const a = tournament_start_args(c);
      onStartTournament(a.config, a.difficulty);
    }
  };

  return (
    <div className="mx-auto w-full max-w-2xl rounded-2xl border border-line bg-panel p-7 shadow-lg">
      <h2 className="text-xl font-bold">Veldrin · No-Limit Hold'em</h2>
      <p className="mt-1 text-sm text-muted">Configure your table, then play with live coaching.</p>
      <div className="mt-5 flex flex-col gap-4">
        <Section title="Game type">
          <Choices options={kGameTypes} value={c.gameType} onChange={set("gameType")} />
        </Section>
        {cash ? (
          <>
            <Section title="Players" note="Full-ring 9-handed is the live-casino default.">
              <Choices options={kPlayers} value={c.players} onChange={set("players")} />
            </Section>
            <Section title="Stakes">
              <Choices
                options={kStakes.map((o, i) => ({ label: o.label, value: i }))}
                value={c.stakes}
                onChange={set("stakes")}
              />
            </Section>
            <Section title="Starting stack">
              <Choices options={kStacks} value={c.stackBb} onChange={set("stackBb")} />
            </Section>
            <Section title="Rake" note="Coach prices adjust for rake; chips stay unraked.">
              <div className="flex flex-wrap gap-6">
                <Labelled label="Percent">
                  <Choices options={kRakePercents} value={c.rakeBps} onChange={set("rakeBps")} />
                </Labelled>
                <Labelled label="Cap">
                  <Choices options={kRakeCaps} value={c.rakeCapBb} onChange={set("rakeCapBb")} />
                </Labelled>
              </div>
            </Section>
            <Section
              title="Straddle"
              note="UTG posts 2bb blind and acts last preflop — the live-game format; stakes effectively double."
            >
              <Choices options={kStraddles} value={c.straddle} onChange={set("straddle")} />
            </Section>
          </>
        ) : (
          <Section title="Field size" note={field_line(c.fieldSize)}>
            <Choices options={kFieldSizes} value={c.fieldSize} onChange={set("fieldSize")} />
          </Section>
        )}
        <Section title="Opponent skill" note={kSkillText[c.skill]}>
          <Choices options={kSkills} value={c.skill} onChange={set("skill")} />
        </Section>
        <div>
          <button
            type="button"
            onClick={start}
            className="w-full rounded-xl bg-primary px-4 py-3 text-base font-bold text-ink-dark shadow hover:brightness-110"
          >
            {cash ? "Sit down →" : "Register →"}
          </button>
          {error !== null && (
            <p role="alert" className="mt-2 text-sm text-bad">
              {error}
            </p>
          )}
        </div>
      </div>
    </div>
  );
}

function Section({ title, note, children }: { title: string; note?: string; children: ReactNode }) {
  return (
    <section role="group" aria-label={title}>
      <h3 className="mb-2 text-[0.7rem] font-semibold tracking-wider text-muted uppercase">{title}</h3>
      {children}
      {note && <p className="mt-1.5 text-xs text-muted">{note}</p>}
    </section>
  );
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={label}>
      <div className="mb-1 text-xs text-muted">{label}</div>
      {children}
    </div>
  );
}

function Choices<T>({ options, value, onChange }: { options: Option<T>[]; value: T; onChange: (v: T) => void }) {
  return (
    <div className="flex flex-wrap gap-1.5">
      {options.map((o) => (
        <button
          key={o.label}
          type="button"
          aria-pressed={o.value === value}
          onClick={() => onChange(o.value)}
          className={`rounded-lg border px-3 py-1.5 text-sm font-medium ${o.value === value ? "border-primary bg-primary text-ink-dark" : "border-line text-ink hover:bg-line/40"}`}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
