// The runtime that runs a model's code for the test buttons: in its sandbox, with its limits.
export { runCustomModelCode as runModelCode } from "../../runtime";
