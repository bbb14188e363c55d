import { PrimaryButton } from "../ui/PrimaryButton";

export const kIntroParagraph =
  "Rapid-fire chart spots with instant grading. Each rep is a real decision — RFI, defending the big blind, 3-bet/4-bet/5-bet, squeezes and iso-raises across seat counts and stack depths — sampled toward the hands whose GTO answer is a genuine mix, and biased toward the situations you leak in most. Answer with the keyboard (F / C / R), see the full GTO mix and the reason, and build a streak.";
export const kIntroLines = [
  "· Graded exactly like the live coach — Optimal / In-range / Mistake, with the full mix revealed.",
  "· Weakness-biased: your lifetime frequency leaks steer which spots come up.",
  "· Keyboard-first with auto-advance — stack up hundreds of reps fast.",
];

export function DrillIntro({ onStart }: { onStart: () => void }) {
  return (
    <div className="mx-auto mt-10 flex w-full max-w-2xl flex-col gap-4 rounded-2xl border border-line bg-panel p-8 text-center shadow-lg">
      <h2 className="text-xl font-semibold">Preflop Drill</h2>
      <p className="text-sm text-muted">{kIntroParagraph}</p>
      <ul className="flex flex-col gap-1 text-left text-sm">
        {kIntroLines.map((l) => (
          <li key={l}>{l}</li>
        ))}
      </ul>
      <div className="flex justify-center">
        <PrimaryButton onClick={onStart}>Start drilling →</PrimaryButton>
      </div>
    </div>
  );
}
