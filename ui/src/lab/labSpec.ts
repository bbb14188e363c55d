// A lab spot as the builder, the replayer and the application hand it to the lab controller.
import type { LabDeal, TableConfig } from "../commands/types";

export interface LabSpec {
  config: TableConfig;
  heroSeat: number;
  button: number;
  stacks: number[];
  deal: LabDeal;
}
