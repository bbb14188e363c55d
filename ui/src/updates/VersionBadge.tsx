import { useEffect, useRef, useState } from "react";
import { installAndRestart, shell, type ShellServices, type UpdateInfo } from "../shell/services";
import {
  badge_text,
  badge_tooltip,
  kLatest,
  package_manager_pill_title,
  update_pill_text,
  update_pill_title,
} from "./texts";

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

  if (update?.package_manager === true) {
    // The package manager installs it: the pill only tells.
    return (
      <span
        data-testid="version-badge"
        title={package_manager_pill_title(version, update.version)}
        className="flex items-center gap-2 rounded-full border border-caution/50 bg-caution/15 px-3 py-1 text-xs font-medium text-caution"
      >
        <span className="size-1.5 rounded-full bg-caution" />
        {update_pill_text(version, update.version, false)}
      </span>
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
    <span
      data-testid="version-badge"
      title={badge_tooltip(version, checked)}
      className="flex items-center gap-2 rounded-full border border-line bg-panel px-3 py-1 text-xs text-muted"
    >
      <span className={`size-1.5 rounded-full ${checked ? "bg-emerald" : "bg-muted"}`} />
      {badge_text(version)}
      {checked && <span className="text-emerald">{kLatest}</span>}
    </span>
  );
}
