// Updating the application: the start-up check with its prompt, and the About panel.
export { autoCheckForUpdate } from "./autoCheck";
export { openUpdatePrompt, closeUpdatePrompt, subscribeUpdatePrompt, getUpdatePrompt } from "./promptState";
export { UpdatePrompt } from "./UpdatePrompt";
export { installUpdateFromPrompt } from "./installFromPrompt";
export { parseReleaseNotes } from "./releaseNotes";
export { AboutPanel } from "./AboutPanel";
