import { useState } from "react";
import { CardFace } from "../cards/CardFace";
import { CardPicker } from "../cards/CardPicker";
import { seat_position_label } from "../format/text";
import type { LabSpec } from "./labSpec";
import {
  bb_text,
  board_slot_open,
  initial_form,
  kBoardLabels,
  lab_check,
  lab_spec,
  picker_title,
  resize,
  sanitize_amount,
  sanitize_stack,
  set_slot,
  slot_card,
  used_cards,
  type LabForm,
  type Slot,
  type SlotRef,
} from "./builder";
import { SeatRing } from "./SeatRing";

interface Props {
  initial: LabSpec | null;
  onStart: (spec: LabSpec) => Promise<string | null>;
}

function CardSlot({
  card,
  disabled,
  board,
  onOpen,
  onClear,
}: {
  card: Slot;
  disabled: boolean;
  board: boolean;
  onOpen: () => void;
  onClear: () => void;
}) {
  const size = board ? "h-16 w-12" : "h-12 w-9";
  if (card) {
    return (
      <div className={`group relative ${size}`}>
        <button type="button" onClick={onOpen} className="h-full w-full" aria-label="Change card">
          <CardFace card={card} size={board ? "md" : "sm"} />
        </button>
        <button
          type="button"
          title="Clear"
          onClick={onClear}
          className="absolute -right-1.5 -top-1.5 hidden h-4 w-4 place-items-center rounded-full bg-bad text-[11px] text-white group-hover:grid"
        >
          ×
        </button>
      </div>
    );
  }
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onOpen}
      className={`${size} rounded-md border border-dashed border-line text-muted disabled:opacity-40`}
    >
      +
    </button>
  );
}

function AmountField({
  label,
  value,
  min,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  onChange: (v: number) => void;
}) {
  return (
    <label className="flex flex-col gap-1 text-xs text-muted">
      {label}
      <input
        type="number"
        min={min}
        defaultValue={value}
        onChange={(e) => onChange(sanitize_amount(e.target.value, min))}
        className="w-24 rounded-md border border-line bg-canvas px-2 py-1 text-sm text-ink"
      />
    </label>
  );
}

export function LabBuilder({ initial, onStart }: Props) {
  const [form, setForm] = useState<LabForm>(() => initial_form(initial));
  const [ringMode, setRingMode] = useState<"button" | "hero">("button");
  const [picking, setPicking] = useState<SlotRef | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);

  const setSeats = (n: number) => {
    setForm((f) => resize(f, n));
    if (picking?.kind === "hole" && picking.seat >= n) setPicking(null);
  };
  const setCard = (r: SlotRef, c: Slot) => setForm((f) => set_slot(f, r, c));

  const play = async () => {
    const failure = lab_check(form);
    if (failure !== null) {
      setError(failure);
      return;
    }
    setStarting(true);
    const text = await onStart(lab_spec(form));
    setStarting(false);
    setError(text);
  };

  return (
    <div className="mx-auto w-full max-w-6xl p-6">
      <h2 className="text-lg font-semibold">Situation Lab</h2>
      <p className="mt-1 text-sm text-muted">
        Build any spot — every seat, stack, card and the runout — then play it out with the full GTO coach.
      </p>
      <div className="mt-5 grid gap-5 lg:grid-cols-[1fr_1.1fr]">
        <section className="flex flex-col gap-5 rounded-2xl border border-line bg-panel p-5">
          <div>
            <h3 className="text-sm font-semibold">Seats</h3>
            <div className="mt-2 flex flex-wrap gap-1.5" data-testid="lab-seat-count">
              {[2, 3, 4, 5, 6, 7, 8, 9, 10].map((n) => (
                <button
                  key={n}
                  type="button"
                  aria-pressed={form.n === n}
                  onClick={() => setSeats(n)}
                  className={`h-8 w-8 rounded-md text-sm ${form.n === n ? "bg-primary font-semibold text-ink-dark" : "border border-line"}`}
                >
                  {n}
                </button>
              ))}
            </div>
          </div>
          <div className="flex gap-3">
            <AmountField
              label="Small blind"
              value={form.sb}
              min={0}
              onChange={(sb) => setForm((f) => ({ ...f, sb }))}
            />
            <AmountField label="Big blind" value={form.bb} min={1} onChange={(bb) => setForm((f) => ({ ...f, bb }))} />
            <AmountField
              label="Ante (BB-ante)"
              value={form.ante}
              min={0}
              onChange={(ante) => setForm((f) => ({ ...f, ante }))}
            />
          </div>
          <div>
            <h3 className="text-sm font-semibold">Seat ring</h3>
            <div className="mt-2 flex w-fit rounded-lg border border-line p-0.5 text-xs" role="group">
              {(["button", "hero"] as const).map((m) => (
                <button
                  key={m}
                  type="button"
                  aria-pressed={ringMode === m}
                  onClick={() => setRingMode(m)}
                  className={`rounded-md px-2.5 py-1 ${ringMode === m ? "bg-primary font-semibold text-ink-dark" : "text-muted"}`}
                >
                  {m === "button" ? "Set Button" : "Set Hero"}
                </button>
              ))}
            </div>
            <SeatRing
              numSeats={form.n}
              heroSeat={form.hero}
              button={form.button}
              stacks={form.stacks}
              onPick={(s) => setForm((f) => (ringMode === "button" ? { ...f, button: s } : { ...f, hero: s }))}
            />
            <p className="text-xs text-muted">
              {ringMode === "button" ? "Click a seat to set the dealer button." : "Click a seat to set the hero (you)."}
            </p>
          </div>
          <div>
            <h3 className="text-sm font-semibold">Board</h3>
            <div className="mt-2 flex gap-2" data-testid="lab-board">
              {kBoardLabels.map((label, i) => (
                <div key={i} className="flex flex-col items-center gap-1 text-[11px] text-muted">
                  <CardSlot
                    card={form.board[i]!}
                    board
                    disabled={!board_slot_open(form, i)}
                    onOpen={() => setPicking({ kind: "board", i })}
                    onClear={() => setCard({ kind: "board", i }, null)}
                  />
                  {label}
                </div>
              ))}
            </div>
            <p className="mt-2 text-xs text-muted">Fix any prefix (flop → turn → river). Empty slots run out random.</p>
          </div>
        </section>
        <section className="flex flex-col gap-3 rounded-2xl border border-line bg-panel p-5">
          <div className="flex items-baseline justify-between">
            <h3 className="text-sm font-semibold">Seats</h3>
            <span className="text-xs text-muted">Empty cards = random · 0 chips = sit out</span>
          </div>
          {form.stacks.map((stack, s) => (
            <div
              key={s}
              data-seat-row={s + 1}
              className={`flex items-center gap-3 rounded-lg px-3 py-2 ${s === form.hero ? "bg-primary/10 ring-1 ring-primary/50" : "bg-canvas/40"}`}
            >
              <div className="w-24">
                <div className="flex items-center gap-1 text-sm font-semibold">
                  <span>{`Seat ${s + 1}`}</span>
                  {s === form.button && <span className="rounded bg-white px-1 text-[11px] text-black">D</span>}
                  {s === form.hero && <span className="rounded bg-primary px-1 text-[11px] text-ink-dark">YOU</span>}
                </div>
                <div className="text-xs text-muted">{seat_position_label(s, form.button, form.n)}</div>
              </div>
              <label className="flex items-center gap-1.5 text-xs text-muted">
                Stack
                <input
                  key={`${form.n}-${s}`}
                  type="number"
                  defaultValue={stack}
                  onChange={(e) => {
                    const v = sanitize_stack(e.target.value);
                    setForm((f) => ({ ...f, stacks: f.stacks.map((x, i) => (i === s ? v : x)) }));
                  }}
                  className="w-24 rounded-md border border-line bg-canvas px-2 py-1 text-sm text-ink"
                />
              </label>
              <span className="w-14 text-xs text-muted">{bb_text(stack, form.bb)}</span>
              <div className="ml-auto flex gap-1.5">
                {([0, 1] as const).map((k) => (
                  <CardSlot
                    key={k}
                    card={form.holes[s]![k]}
                    board={false}
                    disabled={stack <= 0}
                    onOpen={() => setPicking({ kind: "hole", seat: s, k })}
                    onClear={() => setCard({ kind: "hole", seat: s, k }, null)}
                  />
                ))}
              </div>
            </div>
          ))}
          {error !== null && (
            <p role="alert" className="rounded-lg border border-bad/50 bg-bad/10 px-3 py-2 text-sm text-bad">
              {error}
            </p>
          )}
          <button
            type="button"
            disabled={starting}
            onClick={() => void play()}
            className="rounded-lg bg-primary px-4 py-2.5 text-sm font-semibold text-ink-dark disabled:opacity-60"
          >
            {starting ? "Dealing…" : "Play this spot →"}
          </button>
        </section>
      </div>
      {picking && (
        <CardPicker
          title={picker_title(picking)}
          used={used_cards(form, picking)}
          onPick={(c) => {
            setCard(picking, c);
            setError(null);
            setPicking(null);
          }}
          onClose={() => setPicking(null)}
          onClear={
            slot_card(form, picking)
              ? () => {
                  setCard(picking, null);
                  setPicking(null);
                }
              : undefined
          }
        />
      )}
    </div>
  );
}
