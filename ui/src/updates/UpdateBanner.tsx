import { useEffect, useRef, useState } from "react";
import { AnimatePresence, motion } from "motion/react";
import { installAndRestart, shell, type ShellServices, type UpdateInfo } from "../shell/services";
import { kSiteDomain } from "../settings";
import { banner_card, kUpdateButton, kUpdating, update_failed_text, update_failure_reason } from "./texts";

type Phase = "idle" | "installing" | "failed";

/** Bottom-right card offering a found update; shows nothing without one. */
export function UpdateBanner({
  services = shell,
  domain = kSiteDomain,
}: {
  services?: ShellServices;
  domain?: string;
}) {
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [phase, setPhase] = useState<Phase>("idle");
  const [reason, setReason] = useState("");
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    services.checkUpdate().then(
      (found) => {
        if (mounted.current && found && typeof found.version === "string") setUpdate(found);
      },
      () => {},
    );
    return () => {
      mounted.current = false;
    };
  }, [services]);

  const install = () => {
    setPhase("installing");
    installAndRestart(services).catch((failure: unknown) => {
      if (!mounted.current) return;
      setReason(update_failure_reason(failure));
      setPhase("failed");
    });
  };

  const card = update ? banner_card(update) : null;
  return (
    <AnimatePresence>
      {card && (
        <motion.div
          data-testid="update-banner"
          initial={{ opacity: 0, y: 12 }}
          animate={{ opacity: 1, y: 0 }}
          className="fixed right-5 bottom-5 z-50 flex max-w-sm items-center gap-4 rounded-xl border border-line bg-panel px-4 py-3 text-sm shadow-xl"
        >
          {phase === "failed" ? (
            <span className="flex flex-col gap-1">
              <span className="text-bad">{update_failed_text(domain)}</span>
              {reason !== "" && (
                <span data-testid="update-failure-reason" className="text-xs break-words text-muted">
                  {reason}
                </span>
              )}
            </span>
          ) : (
            <>
              <span>
                {card.parts.before}
                <span className="font-semibold">{card.parts.version}</span>
                {card.parts.after}
              </span>
              {card.offer && (
                <button
                  type="button"
                  disabled={phase === "installing"}
                  onClick={install}
                  className="rounded-lg bg-primary px-3 py-1.5 font-medium text-ink-dark disabled:opacity-60"
                >
                  {phase === "installing" ? kUpdating : kUpdateButton}
                </button>
              )}
            </>
          )}
        </motion.div>
      )}
    </AnimatePresence>
  );
}
