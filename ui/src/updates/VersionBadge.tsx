import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { installAndRestart, shell, type ShellServices, type UpdateInfo } from "../shell/services";
import { badge_text, badge_tooltip, kLatest, told_pill_title, update_pill_text, update_pill_title } from "./texts";

/**
 * A pill that only tells, with its tooltip drawn by the page below it while hovered or focused (a
 * click focuses it): the window leaves a native tooltip of a clicked pill as a blank white box.
 */
function TipPill({ tip, className, children }: { tip: string; className: string; children: ReactNode }) {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const id = useId();
  const open = hovered || focused;
  return (
    <span className="relative flex">
      <span
        data-testid="version-badge"
        tabIndex={0}
        aria-describedby={open ? id : undefined}
        onMouseEnter={() => setHovered(true)}
        onMouseLeave={() => setHovered(false)}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        className={`${className} outline-none focus-visible:ring-2 focus-visible:ring-line`}
      >
        {children}
      </span>
      {open && (
        <span
          id={id}
          role="tooltip"
          className="pointer-events-none absolute top-full right-0 z-50 mt-2 w-max max-w-sm rounded-lg border border-line bg-panel px-3 py-2 text-xs text-ink shadow-xl"
        >
          {tip}
        </span>
      )}
    </span>
  );
}

/** The version pill at the right of the home bar; turns into an update button when one is out. */
export function VersionBadge({ services = shell }: { services?: ShellServices }) {
  const [version, setVersion] = useState<string | null>(null);
  const [checked, setChecked] = useState(false);
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [installing, setInstalling] = useState(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    (async () => {
      try {
        const v = await services.version();
        if (mounted.current && typeof v === "string") setVersion(v);
      } catch {
        // The badge stays empty without a version.
      }
      try {
        const found = await services.checkUpdate();
        if (!mounted.current) return;
        setChecked(true);
        if (found && typeof found.version === "string") setUpdate(found);
      } catch {
        // A failed check leaves the plain pill.
      }
    })();
    return () => {
      mounted.current = false;
    };
  }, [services]);

  if (version === null) return null;

  const told = update ? told_pill_title(version, update) : null;
  if (update && told !== null) {
    // This copy cannot replace itself: the pill only tells what to do.
    return (
      <TipPill
        tip={told}
        className="flex items-center gap-2 rounded-full border border-caution/50 bg-caution/15 px-3 py-1 text-xs font-medium text-caution"
      >
        <span className="size-1.5 rounded-full bg-caution" />
        {update_pill_text(version, update.version, false)}
      </TipPill>
    );
  }

  if (update) {
    const click = () => {
      if (installing) return;
      setInstalling(true);
      installAndRestart(services).catch(() => {
        if (mounted.current) setInstalling(false);
      });
    };
    return (
      <button
        type="button"
        data-testid="version-badge"
        title={update_pill_title(version, update.version)}
        onClick={click}
        className="flex items-center gap-2 rounded-full border border-caution/50 bg-caution/15 px-3 py-1 text-xs font-medium text-caution"
      >
        <span className="size-1.5 rounded-full bg-caution" />
        {update_pill_text(version, update.version, installing)}
      </button>
    );
  }

  return (
    <TipPill
      tip={badge_tooltip(version, checked)}
      className="flex items-center gap-2 rounded-full border border-line bg-panel px-3 py-1 text-xs text-muted"
    >
      <span className={`size-1.5 rounded-full ${checked ? "bg-emerald" : "bg-muted"}`} />
      {badge_text(version)}
      {checked && <span className="text-emerald">{kLatest}</span>}
    </TipPill>
  );
}
