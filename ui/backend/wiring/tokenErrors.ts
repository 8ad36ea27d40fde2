// What a token error does to the tokens: a refused user token logs the user out, unless the user
// has logged in again meanwhile; a refused guest token is replaced.

import { AUTH_TOKEN_KEY } from "@/persistence";
import { ErrorCode } from "../model/apiError";
import { resetGuestToken } from "./guest";
import { onAuthError, storedToken } from "./request";
import { clearUserToken } from "./tokens";

let installed = false;

/** Once per page, in every window. */
export function handleTokenErrors(): void {
  if (installed) return;
  installed = true;
  onAuthError((error, sentUserToken, token) => {
    if (sentUserToken) {
      if (token === storedToken(AUTH_TOKEN_KEY)) void clearUserToken().catch(() => {});
    } else if (error.code === ErrorCode.TOKEN_INVALID) {
      void resetGuestToken();
    }
  });
}
