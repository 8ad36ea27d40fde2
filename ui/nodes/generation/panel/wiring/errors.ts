import { showErrorToast } from "@/widgets";
import { GENERATION_FAILED } from "../model/kinds";

export function showGenerationError(error: unknown, fallback: string = GENERATION_FAILED): void {
  showErrorToast(error, fallback);
}
