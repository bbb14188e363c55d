import { Placeholder } from "../ui/Placeholder";

export function SessionLog() {
  return <Placeholder title="Session Log" />;
}

export function TournamentLog() {
  return <Placeholder title="Tournament Log" />;
}
