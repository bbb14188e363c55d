import { useState } from "react";
import type { LabSpec } from "../play/controllers";
import { Placeholder, PrimaryButton } from "../ui/Placeholder";

/** The builder's opening spot: 6 seats at 1/2, button on seat 1, hero on seat 3, 100bb each. */
export function defaultLabSpec(): LabSpec {
  return {
    config: { num_seats: 6, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200, rake_bps: 0, rake_cap: 0, straddle: false },
    heroSeat: 3,
    button: 1,
    stacks: [200, 200, 200, 200, 200, 200],
    deal: { holes: [null, null, null, null, null, null], board: [] },
  };
}

export function LabBuilder({ initial, onStart }: { initial: LabSpec | null; onStart: (spec: LabSpec) => Promise<string | null> }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const start = async () => {
    setBusy(true);
    const text = await onStart(initial ?? defaultLabSpec());
    setBusy(false);
    setError(text);
  };
  return (
    <Placeholder title="Situation Lab" line="Build a spot, then play it out with the coach.">
      <PrimaryButton onClick={start} disabled={busy}>
        {busy ? "Dealing…" : "Play this spot →"}
      </PrimaryButton>
      {error !== null && (
        <p role="alert" className="text-sm text-bad">
          {error}
        </p>
      )}
    </Placeholder>
  );
}
