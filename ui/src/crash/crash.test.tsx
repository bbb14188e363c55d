import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { crash_detail } from "./texts";
import { RenderCrashScreen } from "./RenderCrashScreen";

function Broken(): never {
  throw new Error("seat 7 has no stack");
}

describe("render crash screen", () => {
  it("replaces the window, logs the component stack and reloads on request", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const reload = vi.fn();
    render(
      <RenderCrashScreen reload={reload}>
        <Broken />
      </RenderCrashScreen>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent(/^Something broke on this screen$/);
    expect(
      screen.getByText(
        "The table state is safe — the engine keeps running underneath. Reload the interface to continue where you left off.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByTestId("crash-detail").textContent).toMatch(/^Error: seat 7 has no stack\n/);
    const call = log.mock.calls.find((c) => c[0] === "Render crash:");
    expect(call?.[1]).toBeInstanceOf(Error);
    expect(String(call?.[2])).toMatch(/Broken/);
    await userEvent.click(screen.getByRole("button", { name: "Reload" }));
    expect(reload).toHaveBeenCalledTimes(1);
    log.mockRestore();
  });

  it.each([
    [Object.assign(new Error("x"), { stack: "" }), "Error: x"],
    ["plain text", "plain text"],
    [{ code: 3 }, '{"code":3}'],
    [undefined, "undefined"],
  ])("shows %j without a stack as text", (failure, text) => {
    expect(crash_detail(failure)).toBe(text);
  });
});
