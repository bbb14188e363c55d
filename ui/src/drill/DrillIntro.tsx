import { Placeholder, PrimaryButton } from "../ui/Placeholder";

export function DrillIntro({ onStart }: { onStart: () => void }) {
  return (
    <Placeholder title="Preflop Drill" line="Rapid-fire chart spots with instant grading.">
      <PrimaryButton onClick={onStart}>Start drilling →</PrimaryButton>
    </Placeholder>
  );
}
