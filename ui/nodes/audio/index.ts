// The audio node: a stored audio file's waveform to seek on, its compact player and its menu.
export { AudioNodeBody } from "./components/AudioNodeBody";
