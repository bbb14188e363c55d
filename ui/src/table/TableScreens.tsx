import type { TournamentController } from "../play/controllers";
import { useStore } from "../play/store";
import { LoadingScreen, kSeatingTheField } from "../loading/LoadingScreen";
import { Placeholder, QuietButton } from "../ui/Placeholder";

function TablePlaceholder({ title, onExit }: { title: string; onExit: () => void }) {
  return (
    <div className="min-h-screen bg-canvas p-8">
      <Placeholder title={title}>
        <QuietButton onClick={onExit}>Exit</QuietButton>
      </Placeholder>
    </div>
  );
}

export function CashTableScreen({ onExit }: { onExit: () => void }) {
  return <TablePlaceholder title="Cash table" onExit={onExit} />;
}

export function TournamentTableScreen({ controller, onExit }: { controller: TournamentController; onExit: () => void }) {
  const view = useStore(controller.view);
  if (view === null) return <LoadingScreen text={kSeatingTheField} />;
  return <TablePlaceholder title="Tournament table" onExit={onExit} />;
}
