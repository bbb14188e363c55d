import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { RenderCrashScreen } from "./crash/RenderCrashScreen";
import "./index.css";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RenderCrashScreen>
      <App />
    </RenderCrashScreen>
  </StrictMode>,
);
