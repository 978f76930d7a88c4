Shader "Demo/Outline" {}
