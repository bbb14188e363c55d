import type { DrillController } from "../play/controllers";
import { useStore } from "../play/store";
import { LoadingScreen } from "../loading/LoadingScreen";
import { Placeholder, QuietButton } from "../ui/Placeholder";

export function DrillScreen({ controller, onExit }: { controller: DrillController; onExit: () => void }) {
  const question = useStore(controller.question);
  if (question === null) return <LoadingScreen text="Dealing your first spot…" />;
  return (
    <div className="min-h-screen bg-canvas p-8">
      <Placeholder title="Preflop Drill" line={question.scenario}>
        <QuietButton onClick={onExit}>Exit</QuietButton>
      </Placeholder>
    </div>
  );
}
