// The image node: one image or the results of a generation, its menu and the full-window view.
export { ImageNodeBody } from "./components/ImageNodeBody";
export { ImagePreviewLayer } from "./components/ImagePreviewLayer";
export { imageNodeSize } from "./model/imageNodeSize";
