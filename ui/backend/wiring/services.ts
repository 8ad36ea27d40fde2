// The backend's steps of the application page's start-up, each of which runs its work once per page.

import { setBalanceFromWallet } from "./balance";
import { fetchModelCatalogue } from "./catalogue";
import { startGuestSession } from "./guest";
import { startModelNameCache } from "./nameCache";
import { onModelsMessage, onPushSocketState, onTaskMessage, startPushSocket } from "./pushSocket";
import { handleTokenErrors } from "./tokenErrors";
import { watchTokenKeys } from "./tokens";

function once(run: () => void): () => void {
  let done = false;
  return () => {
    if (done) return;
    done = true;
    run();
  };
}

const followSocketForWallet = once(() => onTaskMessage((_task, wallet) => setBalanceFromWallet(wallet)));

const followSocketForCatalogue = once(() => {
  onPushSocketState((open) => {
    if (open) void fetchModelCatalogue();
  });
  onModelsMessage(() => void fetchModelCatalogue());
});

/** The steps by the names the start-up calls them; the guest session is for the main window only. */
export const backendStartSteps = {
  watchTokens: async () => {
    handleTokenErrors();
    await watchTokenKeys();
  },
  startModelNameCache,
  startPushSocket: () => {
    followSocketForWallet();
    startPushSocket();
  },
  // Also fetches again whenever the push socket opens or announces a changed catalogue.
  fetchModelCatalogue: () => {
    followSocketForCatalogue();
    void fetchModelCatalogue();
  },
  startGuestSession,
};
