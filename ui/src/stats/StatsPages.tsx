export { SessionLogPage as SessionLog } from "./SessionLogPage";
export { TournamentLogPage as TournamentLog } from "./TournamentLogPage";
