// The coach's tone words mapped once to the style sheet's colour families, so every card
// speaks the same colours. Class names are written out whole for the style sheet's scanner.

export type Tone = "good" | "caution" | "bad" | "raise" | "read" | "solver" | "sky" | "teal";

export interface ToneClasses {
  text: string;
  border: string;
  bg: string;
  fill: string;
}

// clang-format off
export const kTones: Record<Tone, ToneClasses> = {
  good: { text: "text-emerald", border: "border-emerald/50", bg: "bg-emerald/15", fill: "bg-emerald" },
  caution: { text: "text-caution", border: "border-caution/50", bg: "bg-caution/15", fill: "bg-caution" },
  bad: { text: "text-bad", border: "border-bad/50", bg: "bg-bad/15", fill: "bg-bad" },
  raise: { text: "text-raise", border: "border-raise/50", bg: "bg-raise/15", fill: "bg-raise" },
  read: { text: "text-read", border: "border-read/50", bg: "bg-read/15", fill: "bg-read" },
  solver: { text: "text-primary", border: "border-primary/50", bg: "bg-primary/15", fill: "bg-primary" },
  sky: { text: "text-sky-400", border: "border-sky-400/50", bg: "bg-sky-400/15", fill: "bg-sky-400" },
  teal: { text: "text-teal-400", border: "border-teal-400/50", bg: "bg-teal-400/15", fill: "bg-teal-400" },
};
// clang-format on

export const tone = (t: Tone): ToneClasses => kTones[t];

/** A tone's text colour; the plain ink for null. */
export const ink = (t: Tone | null): string => (t ? tone(t).text : "text-ink");

/** A signed figure's tone word; the plain ink (null) at zero. */
export const figure_tone = (t: "good" | "bad" | "neutral"): Tone | null => (t === "neutral" ? null : t);

/** A signed figure's colour: green above zero, red below, the plain ink at zero. */
export const figure_text = (t: "good" | "bad" | "neutral"): string => ink(figure_tone(t));
