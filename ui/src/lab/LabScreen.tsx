import { Placeholder, PrimaryButton, QuietButton } from "../ui/Placeholder";

export function LabScreen({ onRerun, onEdit, onDone }: { onRerun: () => void; onEdit: () => void; onDone: () => void }) {
  return (
    <div className="min-h-screen bg-canvas p-8">
      <Placeholder title="Situation Lab">
        <PrimaryButton onClick={onRerun}>Re-run spot</PrimaryButton>
        <QuietButton onClick={onEdit} title="Back to the builder with this setup preserved">
          Edit spot
        </QuietButton>
        <QuietButton onClick={onDone}>Done</QuietButton>
      </Placeholder>
    </div>
  );
}
