import { Component, type ErrorInfo, type ReactNode } from "react";
import { crash_detail, kCrashLine, kCrashTitle, kReload } from "./texts";

interface Props {
  children: ReactNode;
  reload?: () => void;
}

/** Guard around the whole interface: a failure while drawing replaces the window by this screen. */
export class RenderCrashScreen extends Component<Props, { failure: unknown; crashed: boolean }> {
  state = { failure: null as unknown, crashed: false };

  static getDerivedStateFromError(failure: unknown) {
    return { failure, crashed: true };
  }

  componentDidCatch(failure: unknown, info: ErrorInfo) {
    console.error("Render crash:", failure, info.componentStack);
  }

  render() {
    if (!this.state.crashed) return this.props.children;
    const reload = this.props.reload ?? (() => window.location.reload());
    return (
      <div className="flex min-h-screen items-center justify-center bg-canvas p-8 text-ink">
        <div className="w-full max-w-2xl rounded-2xl border border-bad/40 bg-panel p-8 shadow-2xl">
          <h1 className="text-xl font-semibold text-bad">{kCrashTitle}</h1>
          <p className="mt-3 text-sm text-muted">{kCrashLine}</p>
          <pre
            data-testid="crash-detail"
            className="mt-5 max-h-40 overflow-auto rounded-lg bg-canvas p-3 text-xs whitespace-pre-wrap text-muted"
          >
            {crash_detail(this.state.failure)}
          </pre>
          <button
            type="button"
            onClick={reload}
            className="mt-6 rounded-lg bg-primary px-4 py-2 text-sm font-medium text-ink-dark"
          >
            {kReload}
          </button>
        </div>
      </div>
    );
  }
}
