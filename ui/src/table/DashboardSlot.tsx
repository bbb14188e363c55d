import { Overlay } from "./parts";

/** Where the Session Dashboard opens; the coaching screens give it its content. */
export function DashboardSlot({ onClose }: { onClose: () => void }) {
  return (
    <Overlay onClose={onClose} width="max-w-[40rem]" label="Session Dashboard">
      <div className="flex items-center border-b border-line px-5 py-4">
        <h2 className="mr-auto text-lg font-semibold">Session Dashboard</h2>
        <button type="button" onClick={onClose} className="rounded-lg border border-line px-3 py-1.5 text-sm">
          Close
        </button>
      </div>
    </Overlay>
  );
}
