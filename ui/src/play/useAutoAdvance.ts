import { useEffect, useRef } from "react";
import { AutoAdvanceTimer, kPageClock, type Clock } from "./pacing";

/** Runs one AutoAdvanceTimer for the life of the calling screen. */
export function useAutoAdvance(active: boolean, enabled: boolean, next: () => void, clock: Clock = kPageClock): void {
  const timer = useRef<AutoAdvanceTimer | null>(null);
  timer.current ??= new AutoAdvanceTimer(clock);
  timer.current.setNext(next);
  useEffect(() => {
    timer.current!.update(active, enabled);
  }, [active, enabled]);
  useEffect(() => () => timer.current!.dispose(), []);
}
