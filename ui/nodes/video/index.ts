// The video node: its body, the size it takes from its video, and the tools that derive new nodes.
export { VideoNodeBody } from "./components/VideoNodeBody";
export { videoNodeSize } from "./model/videoSize";
