// The group node: the frame around its members, resized by its handles, with its title and menu.
export { GroupNodeBody, GROUP_MIN_SIZE } from "./components/GroupNodeBody";
