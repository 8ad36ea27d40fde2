import { openLoginWindow } from "@/native";

/** The login window opens on its own; a failure to open it leaves the prompt's caller nothing to do. */
export function goToLogin(): void {
  void openLoginWindow().catch(() => {});
}
