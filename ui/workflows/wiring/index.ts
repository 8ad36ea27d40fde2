// The workflow index and the home view wired to the page's stores and native commands.
export * from "./workflowIndex";
export * from "./session";
export * from "./documents";
export * from "./holders";
export * from "./opening";
export * from "./deleting";
export { coverPoster, coverUrl } from "./coverUrl";
