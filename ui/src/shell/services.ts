// The shell's own services the page uses: its version, the updater and the restart. They go
// through the same bridge as the commands, under names the shell answers itself.
import { invokeBridge } from "../bridge/bridge";

/** What the shell's update check reports when a newer version is out. */
export interface UpdateInfo {
  version: string;
  notes?: string | null;
  pub_date?: string | null;
  /** Set when the system's package manager owns this copy: it cannot replace itself. */
  package_manager?: boolean;
  /** The program's folder, when this copy cannot write there: it cannot replace itself. */
  read_only_folder?: string;
}

export const shell = {
  version: () => invokeBridge("app.version") as Promise<string>,
  checkUpdate: () => invokeBridge("updater.check") as Promise<UpdateInfo | null>,
  downloadAndInstall: () => invokeBridge("updater.download_and_install") as Promise<unknown>,
  restart: () => invokeBridge("process.restart") as Promise<unknown>,
};

export type ShellServices = typeof shell;

/**
 * Installing: download and install, then restart. Only the install can fail: once it is done the
 * new version is in place, and the restart request's drop as the window closes under it is no
 * failed update. The notices stay "Updating…" until the window goes.
 */
export async function installAndRestart(services: ShellServices): Promise<void> {
  await services.downloadAndInstall();
  await services.restart().catch(() => undefined);
}
