import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BridgeReply } from "../bridge/bridge";
import { shell, type ShellServices } from "../shell/services";
import {
  badge_text,
  badge_tooltip,
  banner_card,
  banner_package_manager_parts,
  banner_parts,
  banner_read_only_parts,
  package_manager_pill_title,
  read_only_pill_title,
  told_pill_title,
  update_failed_text,
  update_failure_reason,
  update_pill_text,
  update_pill_title,
} from "./texts";
import { UpdateBanner } from "./UpdateBanner";
import { VersionBadge } from "./VersionBadge";

function fakeShell(over: Partial<ShellServices> = {}): ShellServices {
  return {
    version: vi.fn(async () => "0.1.5"),
    checkUpdate: vi.fn(async () => null),
    downloadAndInstall: vi.fn(async () => null),
    restart: vi.fn(async () => null),
    ...over,
  };
}

/**
 * The shell's bridge as the window has it after a good install: the restart request is never
 * answered and its responder's drop answers an error, as the window closes.
 */
function installDroppingBridge(): string[] {
  const asked: string[] = [];
  const replies: Record<string, BridgeReply> = {
    "app.version": { ok: '"0.1.5"' },
    "updater.check": { ok: '{"version":"0.2.0","notes":"","pub_date":""}' },
    "updater.download_and_install": { ok: "null" },
    "process.restart": { err: "command process.restart ended without an answer" },
  };
  window.__VELDRIN_INTERNALS__ = {
    invoke: async (name) => {
      asked.push(name);
      return replies[name] ?? { err: `Command ${name} not found` };
    },
  };
  window.__VELDRIN_SHELL__ = true;
  return asked;
}

afterEach(() => {
  delete window.__VELDRIN_INTERNALS__;
  delete window.__VELDRIN_SHELL__;
});

describe("update texts", () => {
  it.each([
    [() => banner_parts("0.2.0"), { before: "Veldrin ", version: "v0.2.0", after: " is ready" }],
    [() => update_failed_text("veldrin.example"), "Update failed — download the latest from veldrin.example"],
    [() => badge_text("0.1.5"), "v0.1.5"],
    [() => badge_tooltip("0.1.5", true), "You're running the newest version"],
    [() => badge_tooltip("0.1.5", false), "Veldrin v0.1.5"],
    [() => update_pill_text("0.1.5", "0.2.0", false), "v0.1.5 → v0.2.0 available"],
    [() => update_pill_text("0.1.5", "0.2.0", true), "Updating…"],
    [() => update_pill_title("0.1.5", "0.2.0"), "You're on v0.1.5 — click to update to v0.2.0 and restart"],
    [
      () => banner_package_manager_parts("0.2.0"),
      { before: "Veldrin ", version: "v0.2.0", after: " is out — update it with your system's package manager" },
    ],
    [
      () => package_manager_pill_title("0.1.5", "0.2.0"),
      "You're on v0.1.5 — update to v0.2.0 with your system's package manager",
    ],
    [
      () => banner_read_only_parts("0.2.0"),
      {
        before: "Veldrin ",
        version: "v0.2.0",
        after: " is out — this copy's folder is read-only: install the new version the way you installed this one",
      },
    ],
    [
      () => read_only_pill_title("0.1.5", "0.2.0", "/usr/local/libexec/veldrin"),
      "You're on v0.1.5 — v0.2.0 is out, but /usr/local/libexec/veldrin is read-only: install it the way you installed this copy",
    ],
    [
      () => update_failure_reason("the update's signature is for version 0.1.4"),
      "the update's signature is for version 0.1.4",
    ],
    [() => update_failure_reason("  two\nlines\t "), "two lines"],
    [() => update_failure_reason(new Error("disk full")), "disk full"],
    [() => update_failure_reason(undefined), ""],
    [() => told_pill_title("0.1.5", { version: "0.2.0" }), null],
    [
      () => told_pill_title("0.1.5", { version: "0.2.0", package_manager: true }),
      package_manager_pill_title("0.1.5", "0.2.0"),
    ],
    [
      () => told_pill_title("0.1.5", { version: "0.2.0", read_only_folder: "/opt/v" }),
      read_only_pill_title("0.1.5", "0.2.0", "/opt/v"),
    ],
    [() => banner_card({ version: "0.2.0" }).offer, true],
    [() => banner_card({ version: "0.2.0", package_manager: true }).offer, false],
    [() => banner_card({ version: "0.2.0", read_only_folder: "/opt/v" }).offer, false],
    [() => banner_card({ version: "0.2.0", read_only_folder: "/opt/v" }).parts, banner_read_only_parts("0.2.0")],
  ])("text %#", (make, text) => {
    expect(make()).toEqual(text);
  });
});

describe("UpdateBanner", () => {
  it("shows nothing without an update, and nothing when the check fails", async () => {
    const none = fakeShell();
    const { container, unmount } = render(<UpdateBanner services={none} />);
    await waitFor(() => expect(none.checkUpdate).toHaveBeenCalledTimes(1));
    expect(container).toBeEmptyDOMElement();
    unmount();
    const failing = fakeShell({ checkUpdate: vi.fn(async () => Promise.reject("offline")) });
    const r = render(<UpdateBanner services={failing} />);
    await waitFor(() => expect(failing.checkUpdate).toHaveBeenCalled());
    expect(r.container).toBeEmptyDOMElement();
  });

  it("installs then restarts; a failed install shows the one failure text", async () => {
    let fail: (e: unknown) => void = () => {};
    const s = fakeShell({
      checkUpdate: vi.fn(async () => ({ version: "0.2.0", notes: "", pub_date: "" })),
      downloadAndInstall: vi.fn(() => new Promise((_, reject) => (fail = reject))),
    });
    render(<UpdateBanner services={s} domain="veldrin.example" />);
    const banner = await screen.findByTestId("update-banner");
    expect(banner).toHaveTextContent(/^Veldrin v0\.2\.0 is readyUpdate & restart$/);
    await userEvent.click(screen.getByRole("button", { name: "Update & restart" }));
    expect(screen.getByRole("button", { name: "Updating…" })).toBeDisabled();
    await act(async () => fail("the update's signature is for version 0.1.4, not the offered 0.2.0"));
    expect(screen.getByTestId("update-banner")).toHaveTextContent(
      /^Update failed — download the latest from veldrin\.example/,
    );
    expect(screen.getByTestId("update-failure-reason")).toHaveTextContent(
      /^the update's signature is for version 0\.1\.4, not the offered 0\.2\.0$/,
    );
    expect(s.restart).not.toHaveBeenCalled();
  });

  it("shows only the failure text when the shell gave no reason", async () => {
    const s = fakeShell({
      checkUpdate: vi.fn(async () => ({ version: "0.2.0" })),
      downloadAndInstall: vi.fn(async () => Promise.reject("")),
    });
    render(<UpdateBanner services={s} domain="veldrin.example" />);
    await userEvent.click(await screen.findByRole("button", { name: "Update & restart" }));
    await screen.findByText("Update failed — download the latest from veldrin.example");
    expect(screen.getByTestId("update-banner")).toHaveTextContent(
      /^Update failed — download the latest from veldrin\.example$/,
    );
    expect(screen.queryByTestId("update-failure-reason")).toBeNull();
  });

  it("tells a copy in a read-only folder what to do, with nothing to click", async () => {
    const s = fakeShell({ checkUpdate: vi.fn(async () => ({ version: "0.2.0", read_only_folder: "/opt/veldrin" })) });
    render(<UpdateBanner services={s} />);
    const banner = await screen.findByTestId("update-banner");
    expect(banner).toHaveTextContent(
      /^Veldrin v0\.2\.0 is out — this copy's folder is read-only: install the new version the way you installed this one$/,
    );
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("sends a packaged copy to the package manager, with nothing to click", async () => {
    const s = fakeShell({ checkUpdate: vi.fn(async () => ({ version: "0.2.0", package_manager: true })) });
    render(<UpdateBanner services={s} />);
    const banner = await screen.findByTestId("update-banner");
    expect(banner).toHaveTextContent(/^Veldrin v0\.2\.0 is out — update it with your system's package manager$/);
    expect(screen.queryByRole("button")).toBeNull();
    expect(s.downloadAndInstall).not.toHaveBeenCalled();
  });

  it("restarts after a successful install", async () => {
    const s = fakeShell({ checkUpdate: vi.fn(async () => ({ version: "0.2.0" })) });
    render(<UpdateBanner services={s} />);
    await userEvent.click(await screen.findByRole("button", { name: "Update & restart" }));
    await waitFor(() => expect(s.restart).toHaveBeenCalledTimes(1));
    expect(s.downloadAndInstall).toHaveBeenCalledTimes(1);
  });
});

describe("a restart under way", () => {
  it("never reads as a failed update on the banner when the bridge drops the restart request", async () => {
    const asked = installDroppingBridge();
    render(<UpdateBanner services={shell} domain="veldrin.example" />);
    await userEvent.click(await screen.findByRole("button", { name: "Update & restart" }));
    await waitFor(() => expect(asked).toContain("process.restart"));
    // Let the dropped answer settle before looking.
    await act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(screen.getByTestId("update-banner")).toHaveTextContent(/^Veldrin v0\.2\.0 is readyUpdating…$/);
    expect(screen.getByRole("button", { name: "Updating…" })).toBeDisabled();
    expect(screen.queryByText(/Update failed/)).toBeNull();
    expect(screen.queryByTestId("update-failure-reason")).toBeNull();
    expect(asked).toEqual(["updater.check", "updater.download_and_install", "process.restart"]);
  });

  it("keeps the badge installing, not offering the update again", async () => {
    const asked = installDroppingBridge();
    render(<VersionBadge services={shell} />);
    const pill = await screen.findByRole("button", { name: "v0.1.5 → v0.2.0 available" });
    await userEvent.click(pill);
    await waitFor(() => expect(asked).toContain("process.restart"));
    await act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(pill).toHaveTextContent(/^Updating…$/);
    await userEvent.click(pill); // still ignored: nothing is installed twice
    expect(asked.filter((n) => n === "updater.download_and_install")).toHaveLength(1);
  });
});

describe("VersionBadge", () => {
  it("shows nothing until the version is known", async () => {
    const s = fakeShell({ version: vi.fn(async () => Promise.reject("no")) });
    const { container } = render(<VersionBadge services={s} />);
    // The update check still runs after a failed version read.
    await waitFor(() => expect(s.checkUpdate).toHaveBeenCalledTimes(1));
    expect(container).toBeEmptyDOMElement();
  });

  it("reads “· latest” after a successful check and keeps the plain pill after a failed one", async () => {
    render(<VersionBadge services={fakeShell()} />);
    await waitFor(() => expect(screen.getByTestId("version-badge")).toHaveTextContent(/^v0\.1\.5· latest$/));
    // The page draws the tooltip (no native one): on hover, gone on leaving.
    expect(screen.getByTestId("version-badge")).not.toHaveAttribute("title");
    expect(screen.queryByRole("tooltip")).toBeNull();
    await userEvent.hover(screen.getByTestId("version-badge"));
    expect(screen.getByRole("tooltip")).toHaveTextContent(/^You're running the newest version$/);
    expect(screen.getByTestId("version-badge")).toHaveAccessibleDescription("You're running the newest version");
    await userEvent.unhover(screen.getByTestId("version-badge"));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("keeps the plain pill when the check fails", async () => {
    const s = fakeShell({ checkUpdate: vi.fn(async () => Promise.reject("offline")) });
    render(<VersionBadge services={s} />);
    await waitFor(() => expect(s.checkUpdate).toHaveBeenCalled());
    expect(await screen.findByTestId("version-badge")).toHaveTextContent(/^v0\.1\.5$/);
    await userEvent.hover(screen.getByTestId("version-badge"));
    expect(screen.getByRole("tooltip")).toHaveTextContent(/^Veldrin v0\.1\.5$/);
  });

  it("names the update of a packaged copy and installs nothing on a click", async () => {
    const s = fakeShell({ checkUpdate: vi.fn(async () => ({ version: "0.2.0", package_manager: true })) });
    render(<VersionBadge services={s} />);
    await waitFor(() =>
      expect(screen.getByTestId("version-badge")).toHaveTextContent(/^v0\.1\.5 → v0\.2\.0 available$/),
    );
    const pill = screen.getByTestId("version-badge");
    expect(screen.queryByRole("button")).toBeNull();
    // A click keeps the page's tooltip up (the pill takes the focus) after the pointer leaves.
    await userEvent.click(pill);
    await userEvent.unhover(pill);
    expect(screen.getByRole("tooltip")).toHaveTextContent(
      /^You're on v0\.1\.5 — update to v0\.2\.0 with your system's package manager$/,
    );
    expect(s.downloadAndInstall).not.toHaveBeenCalled();
  });

  it("tells a copy in a read-only folder what to do, and installs nothing on a click", async () => {
    const s = fakeShell({
      checkUpdate: vi.fn(async () => ({ version: "0.2.0", read_only_folder: "/usr/local/libexec/veldrin" })),
    });
    render(<VersionBadge services={s} />);
    await waitFor(() =>
      expect(screen.getByTestId("version-badge")).toHaveTextContent(/^v0\.1\.5 → v0\.2\.0 available$/),
    );
    expect(screen.queryByRole("button")).toBeNull();
    await userEvent.click(screen.getByTestId("version-badge"));
    expect(screen.getByRole("tooltip")).toHaveTextContent(
      /^You're on v0\.1\.5 — v0\.2\.0 is out, but \/usr\/local\/libexec\/veldrin is read-only: install it the way you installed this copy$/,
    );
    expect(s.downloadAndInstall).not.toHaveBeenCalled();
  });

  it("offers the update; a failure returns to the offer", async () => {
    let fail: (e: unknown) => void = () => {};
    const s = fakeShell({
      checkUpdate: vi.fn(async () => ({ version: "0.2.0" })),
      downloadAndInstall: vi.fn(() => new Promise((_, reject) => (fail = reject))),
    });
    render(<VersionBadge services={s} />);
    const pill = await screen.findByRole("button", { name: "v0.1.5 → v0.2.0 available" });
    expect(pill).toHaveAttribute("title", "You're on v0.1.5 — click to update to v0.2.0 and restart");
    await userEvent.click(pill);
    expect(pill).toHaveTextContent(/^Updating…$/);
    await userEvent.click(pill); // ignored while installing
    expect(s.downloadAndInstall).toHaveBeenCalledTimes(1);
    await act(async () => fail("network"));
    expect(pill).toHaveTextContent(/^v0\.1\.5 → v0\.2\.0 available$/);
  });
});
